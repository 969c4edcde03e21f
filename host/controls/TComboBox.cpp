#include "host/controls/TComboBox.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace evolcusto::host {

namespace {

// An exit is the focus moving to another control of the window. A pop-up (a menu, the list) or another
// window taking the focus (a message box, the help) is none: an exit check that shows a message box
// would otherwise run again at once.
bool isExit(const QFocusEvent* event) {
    return event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason;
}

} // namespace

TComboBox::TComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    // activated is the user's pick only; currentIndexChanged would also fire for code.
    connect(this, &QComboBox::activated, this, [this] { emit OnChange(); });
}

void TComboBox::pick(int index) {
    setCurrentIndex(index);
    emit OnChange();
}

void TComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    if (isExit(event))
        emit OnExit();
}

QRect TComboBox::closedTextRect() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the label one pixel in from each side of the edit field.
    return style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
        .adjusted(1, 0, -1, 0);
}

QFont TComboBox::closedTextFont(const QString& text) const {
    QFont condensed = font();
    const int available = closedTextRect().width();
    const int needed = QFontMetrics(condensed).horizontalAdvance(text);
    if (needed <= available || available <= 0)
        return condensed;
    // The face has no condensed cut: the stretch is synthesized and rounds, so step down until it fits.
    int stretch = qMax(kMinStretch, available * 100 / needed);
    condensed.setStretch(stretch);
    while (stretch > kMinStretch && QFontMetrics(condensed).horizontalAdvance(text) > available)
        condensed.setStretch(--stretch);
    return condensed;
}

void TComboBox::paintEvent(QPaintEvent*) {
    // The style paints a drop-down list as a push button, in a gradient of its own that hides the
    // control's colour. Its field is painted as an editable combo box's instead (filled with Base), and the
    // current item's text drawn into it as a drop-down list's.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.editable = true;
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.editable = false;
    painter.setFont(closedTextFont(option.currentText));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace evolcusto::host
