#pragma once
// The batch dump's view of a control: the properties that apply, by these field names: name, class,
// text (a masked edit's stored text; editText as shown), enabled (the control's own flag), visible,
// color (design colour name), index (combos), checked (radio buttons) and left, top, width, height in the
// parent. Tests read screens through it too.

#include <QJsonObject>

class QWidget;

namespace evolcusto::hostapp {

QJsonObject describeControl(QWidget* control);
// Every named child control of root, by objectName.
QJsonObject describeControls(QWidget* root);

} // namespace evolcusto::hostapp
