/*
 * Keeps at most one wait overlay, held in g_overlay: ActiveShowAvi makes it or switches its text,
 * and DeactiveShowAvi takes it down. A timer advances the overlay's frame counter and asks for a
 * repaint, which works out the dots' brightness from that counter. WaitAnimationScope puts the two
 * calls into a constructor and destructor.
 */
#include "host/services/ShowAvi.h"
#include "host/services/TApplication.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace evolcusto::host {

namespace {

// The overlay is a child of the form it covers and dies with it; the QPointer then reads null, so
// the next ActiveShowAvi makes a new one.
QPointer<WaitOverlay> g_overlay;
constexpr int kFrameMs = 40; // 25 frames a second
constexpr int kDots = 12;

} // namespace

WaitOverlay::WaitOverlay(QWidget* over, int kind) : QWidget(over), m_kind(kind), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("WaitOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    if (over) {
        setGeometry(over->rect());
        over->installEventFilter(this);
    } else {
        setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        resize(160, 120);
    }
    connect(m_timer, &QTimer::timeout, this, &WaitOverlay::step);
    m_timer->start(kFrameMs);
    show();
    raise();
}

void WaitOverlay::setKind(int kind) {
    m_kind = kind;
    update();
}

void WaitOverlay::step() {
    ++m_frame;
    update();
}

bool WaitOverlay::eventFilter(QObject* watched, QEvent* event) {
    // Keeps the overlay covering the form when that is resized; the event is passed on, not
    // consumed.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void WaitOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 40));
    // A ring of dots with a bright head that turns one step per frame.
    const QPointF centre = QRectF(rect()).center();
    const double radius = 18.0;
    for (int i = 0; i < kDots; ++i) {
        const double angle = 2.0 * M_PI * i / kDots;
        // Steps since the head passed dot i: at frame 14, dot 2 has age 0 (alpha 1) and dot 3 age
        // 11 (alpha about 0.08). The added 12000 keeps early frames, where i exceeds m_frame, from
        // giving a negative remainder.
        const int age = (m_frame - i + kDots * 1000) % kDots;
        QColor dot(0, 70, 160);
        dot.setAlphaF(1.0F - static_cast<float>(age) / kDots);
        painter.setBrush(dot);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(centre + QPointF(radius * std::cos(angle), radius * std::sin(angle)), 3.5, 3.5);
    }
    painter.setPen(Qt::black);
    painter.drawText(QRectF(rect()).adjusted(0, 60, 0, 0), Qt::AlignHCenter | Qt::AlignVCenter,
                     m_kind == 0 ? QStringLiteral("Conectando...") : QStringLiteral("Aguarde..."));
}

void ActiveShowAvi(QWidget* mainForm, int kind) {
    if (g_overlay) {
        g_overlay->setKind(kind);
        return;
    }
    g_overlay = new WaitOverlay(mainForm, kind);
}

void DeactiveShowAvi() {
    if (g_overlay) {
        g_overlay->hide();
        // Deletion waits for the event loop, so the pointer is cleared now; otherwise a new
        // ActiveShowAvi could reuse the dying overlay.
        g_overlay->deleteLater();
        g_overlay = nullptr;
    }
}

WaitOverlay* currentWaitOverlay() {
    return g_overlay;
}

WaitAnimationScope::WaitAnimationScope(int kind) {
    if (g_overlay)
        m_outerKind = g_overlay->kind();
    ActiveShowAvi(Application().MainForm(), kind);
}

WaitAnimationScope::~WaitAnimationScope() {
    if (m_outerKind >= 0 && g_overlay)
        g_overlay->setKind(m_outerKind);
    else
        DeactiveShowAvi();
}

} // namespace evolcusto::host
