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
QWidget* findControl(QWidget* root, const QString& name);

// Writes as code would, also into a disabled control; its change handler runs.
void setControlText(QWidget* control, const QString& text);
// Its exit handler runs.
void exitControl(QWidget* control);
// A user's pick of the item (combos).
void pickIndex(QWidget* control, int index);
// A user's check (radio buttons).
void checkControl(QWidget* control);
// A user's click (buttons, lookup buttons, radio buttons).
void clickControl(QWidget* control);

} // namespace evolcusto::host
