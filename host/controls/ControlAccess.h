#pragma once
// What a user or the form's code does to a control, by control: find it by name, set its text, leave
// it, pick a combo item, check a radio button, click a button. Each runs the control's handlers as on
// screen; a control that takes no such action throws evolcusto::host::Exception naming it. The batch mode
// and the tests drive screens through these (what they read back is the host application's dump,
// hostapp/ControlDump.h).

#include <QString>

class QWidget;

namespace evolcusto::host {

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
