#pragma once
// A bevel: a line or box drawn sunken. Shape bsBottomLine draws a line along the bottom edge.

#include <QFrame>

namespace evolcusto::host {

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };

class TBevel : public QFrame {
    Q_OBJECT
    Q_PROPERTY(int Shape READ Shape WRITE SetShape)
public:
    explicit TBevel(QWidget* parent = nullptr);

    int Shape() const { return m_shape; }
    void SetShape(int shape);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_shape = bsBox;
};

} // namespace evolcusto::host
