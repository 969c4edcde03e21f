#pragma once
// The application object shared by the host application and the module: it owns the screens (CreateForm),
// the screen-wide cursor, the display size (overridable for tests and the batch mode) and the MDI main
// form. It destroys the screens still alive when it ends. The shared database module is its own
// (host/data/DtmDBGeral.h).

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <utility>

class QMdiArea;

namespace evolcusto::host {

class TForm;

enum TCursor { crDefault, crHourGlass };

class TApplication : public QObject {
    Q_OBJECT
public:
    TApplication();
    ~TApplication() override;

    // Creates the form (its constructor builds it, from args when the screen takes any), registers it by
    // objectName and runs its FormCreate. When FormCreate throws, the form is destroyed, ref stays null and
    // the exception passes on.
    template <class T, class... Args> void CreateForm(T*& ref, Args&&... args) {
        ref = nullptr;
        T* form = new T(std::forward<Args>(args)...);
        adoptForm(form);
        ref = form;
        try {
            runCreate(form);
        } catch (...) {
            ref = nullptr;
            discardForm(form);
            throw;
        }
    }

    QList<TForm*> Forms() const;
    TForm* findForm(const QString& objectName) const;

    void SetCursor(TCursor cursor);
    TCursor Cursor() const { return m_cursor; }

    int screenWidth() const;
    int screenHeight() const;
    // Overrides the display size; (0, 0) goes back to the real screen.
    void setDisplaySize(int width, int height);

    // The MDI main form; one is made on first use unless the host application set its own.
    QMainWindow* MainForm();
    QMdiArea* mdiArea();
    void setMainForm(QMainWindow* mainForm, QMdiArea* mdiArea);

    // Destroys the remaining screens (the host application's end).
    void destroyForms();

private:
    void adoptForm(TForm* form);
    void runCreate(TForm* form);
    void discardForm(TForm* form);

    QList<QPointer<TForm>> m_forms;
    TCursor m_cursor = crDefault;
    int m_width = 0;
    int m_height = 0;
    QPointer<QMainWindow> m_mainForm;
    QPointer<QMdiArea> m_mdiArea;
    bool m_ownsMainForm = false;
};

TApplication& Application();

} // namespace evolcusto::host
