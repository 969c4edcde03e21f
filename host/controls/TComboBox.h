#pragma once
// A drop-down list. OnChange runs only when the user picks an item, never from SetItemIndex or
// setCurrentIndex in code; pick(i) does what a user's pick does (for tests and the batch mode).

#include <QComboBox>

namespace evolcusto::host {

class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent = nullptr);

    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }
    void pick(int index);

signals:
    void OnChange();
    void OnExit();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace evolcusto::host
