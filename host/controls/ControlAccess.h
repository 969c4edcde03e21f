#pragma once
// What tests and the batch mode see and do on a screen, by control. DescribeControl gives the properties
// that apply: text (a masked edit's stored text; editText as shown), enabled (the control's own flag),
// visible, color (design colour name), index (combos), checked (radio buttons) and left, top, width,
// height in the parent. The actions run the control's handlers as the user or the
// form's code would.

#include <QJsonObject>
#include <QString>

class QWidget;

namespace evolcusto::host {

QJsonObject DescribeControl(QWidget* control);
// Every named child control of root, by objectName.
QJsonObject DescribeControls(QWidget* root);
// Finds a named control under root (also root itself); nullptr when none.
QWidget* FindControl(QWidget* root, const QString& name);

// Writes as code would, also into a disabled control; its change handler runs.
void SetControlText(QWidget* control, const QString& text);
// Its exit handler runs.
void ExitControl(QWidget* control);
// A user's pick of the item (combos).
void PickIndex(QWidget* control, int index);
// A user's check (radio buttons).
void CheckControl(QWidget* control);
// A user's click (buttons, lookup buttons, radio buttons).
void ClickControl(QWidget* control);

} // namespace evolcusto::host
