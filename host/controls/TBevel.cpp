/*
 * Draws a bevel in one of two ways, chosen by the shape. Boxes and frames are left to QFrame
 * through its frame style; single lines are painted here as two neighbouring strokes in palette
 * colours, and a spacer paints nothing.
 */
#include "host/controls/TBevel.h"

#include <QPainter>

namespace evolcusto::host {

TBevel::TBevel(QWidget* parent) : QFrame(parent) {
    SetShape(bsBox);
}

void TBevel::SetShape(int shape) {
    m_shape = shape;
    // Line shapes take NoFrame, so QFrame reserves no border for them.
    setFrameStyle(shape == bsBox || shape == bsFrame ? (QFrame::Box | QFrame::Sunken) : QFrame::NoFrame);
    update();
}

void TBevel::paintEvent(QPaintEvent* event) {
    if (m_shape == bsBox || m_shape == bsFrame) {
        QFrame::paintEvent(event);
        return;
    }
    if (m_shape == bsSpacer)
        return;
    // A lowered line: a shadow line with a light line beside it, as Windows draws it.
    QPainter painter(this);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    // Coordinates of the last pixel: a width of 100 ends at 99.
    const int w = width() - 1;
    const int h = height() - 1;
    const auto line = [&](QPoint a, QPoint b, QPoint offset) {
        painter.setPen(shadow);
        painter.drawLine(a, b);
        painter.setPen(light);
        painter.drawLine(a + offset, b + offset);
    };
    switch (m_shape) {
    case bsTopLine:
        line({0, 0}, {w, 0}, {0, 1});
        break;
    case bsBottomLine:
        // At height 10, h is 9: the shadow lies on row 8 and the light on row 9, the last one
        // visible.
        line({0, h - 1}, {w, h - 1}, {0, 1});
        break;
    case bsLeftLine:
        line({0, 0}, {0, h}, {1, 0});
        break;
    case bsRightLine:
        line({w - 1, 0}, {w - 1, h}, {1, 0});
        break;
    default:
        break;
    }
}

} // namespace evolcusto::host
