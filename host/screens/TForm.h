#pragma once
// The base of every screen. The application runs FormCreate after construction; closing runs
// FormClose(Sender, Action) through the handler boundary, and the Action decides: caFree disposes of the
// screen (deferred until the close has been handled), caHide hides it, caNone keeps it open. Activation
// runs FormActivate. HelpContext and F1 open the bundled help page.

#include <QWidget>

namespace evolcusto::host {

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    virtual void FormCreate(QObject* Sender);
    virtual void FormClose(QObject* Sender, TCloseAction& Action);
    virtual void FormActivate(QObject* Sender);

    // Shows the screen and brings it to the front (an MDI child inside the main form's MDI area).
    virtual void Show();
    // Asks the screen to close, as the user's close does.
    bool Close();

    TWindowState WindowState() const;
    void SetWindowState(TWindowState state);

    int HelpContext() const { return m_helpContext; }
    void SetHelpContext(int context) { m_helpContext = context; }
    // Opens the help page of HelpContext.
    void showHelp();

    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    // The window that frames the screen: its MDI sub-window, or itself.
    QWidget* frame() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void setFrame(QWidget* frame);
    virtual void dispose();

private:
    int m_helpContext = 0;
    QWidget* m_frame = nullptr;
    bool m_closing = false;
};

} // namespace evolcusto::host
