#pragma once
// A drop-down list. OnChange runs only when the user picks an item, never from SetItemIndex or
// setCurrentIndex in code; pick(i) does what a user's pick does (for tests and the batch mode). It is
// painted as a field in its colour (palette Base, as setColor sets it) with the arrow button beside it;
// an item text wider than the field is drawn condensed just enough to be read whole, never cut.

#include <QComboBox>

namespace evolcusto::host {

class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent = nullptr);

    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }
    void pick(int index);

    // Where the closed list draws the current item's text.
    QRect closedTextRect() const;
    // The font the closed list draws text in: the control's own, horizontally condensed when the text is
    // wider than closedTextRect (down to kMinStretch percent at most).
    QFont closedTextFont(const QString& text) const;
    static constexpr int kMinStretch = 75;

signals:
    void OnChange();
    void OnExit();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace evolcusto::host
