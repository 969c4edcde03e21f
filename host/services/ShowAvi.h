#pragma once
// The wait animation: an overlay over the main form, animated by a timer, so it keeps moving while a
// server call waits in its local event loop. ActiveShowAvi starts it (a second call only changes the
// kind), DeactiveShowAvi removes it; both are safe to call at any time. Code that shows it holds a
// WaitAnimationScope, so the animation goes on every way out, a failure included.

#include <QWidget>

class QTimer;

namespace evolcusto::host {

class WaitOverlay : public QWidget {
    Q_OBJECT
public:
    WaitOverlay(QWidget* over, int kind);
    int kind() const { return m_kind; }
    void setKind(int kind);
    // Frames drawn so far; grows while the overlay is shown.
    int frameCount() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step();
    int m_kind;
    int m_frame = 0;
    QTimer* m_timer;
};

void ActiveShowAvi(QWidget* mainForm, int kind);
void DeactiveShowAvi();
// The overlay now shown, or nullptr.
WaitOverlay* currentWaitOverlay();

// Shows the wait animation of this kind over the application's main form for the scope's lifetime. Inside
// another scope it only changes the kind, and gives the outer kind back when it ends.
class WaitAnimationScope {
public:
    explicit WaitAnimationScope(int kind);
    ~WaitAnimationScope();
    WaitAnimationScope(const WaitAnimationScope&) = delete;
    WaitAnimationScope& operator=(const WaitAnimationScope&) = delete;

private:
    int m_outerKind = -1; // the kind shown before this scope, or -1 when none was shown
};

} // namespace evolcusto::host
