#include "host/services/TApplication.h"

#include "host/screens/TForm.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>

namespace evolcusto::host {

TApplication::TApplication() {
    setObjectName(QStringLiteral("Application"));
    // The screens' designs name the classic dialog font; Liberation Sans has Arial's metrics, close to
    // it, so that labels of a fixed width hold their texts. DejaVu Sans, wider, is the last resort.
    QFont::insertSubstitutions(
        QStringLiteral("MS Sans Serif"),
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
}

TApplication::~TApplication() {
    // The database module still exists while the screens are destroyed, because members go after
    // the destructor's body.
    destroyForms();
    if (m_ownsMainForm)
        delete m_mainForm.data();
}

void TApplication::adoptForm(TForm* form) {
    m_forms.append(form);
}

void TApplication::runCreate(TForm* form) {
    form->FormCreate(form);
}

void TApplication::discardForm(TForm* form) {
    // Done before the delete: afterwards the QPointer reads null and would no longer match the
    // form.
    m_forms.removeAll(form);
    // The form may already sit in an MDI sub-window; that frame goes with it.
    QWidget* frame = form->frame();
    if (frame && frame != form)
        delete frame;
    else
        delete form;
}

QList<TForm*> TApplication::Forms() const {
    QList<TForm*> out;
    for (const auto& f : m_forms)
        if (f)
            out.append(f);
    return out;
}

TForm* TApplication::findForm(const QString& objectName) const {
    for (TForm* f : Forms())
        if (f->objectName() == objectName)
            return f;
    return nullptr;
}

void TApplication::SetCursor(TCursor cursor) {
    // Qt stacks override cursors. Leaving on an unchanged value keeps one push for one restore, so
    // two crHourGlass calls are undone by a single crDefault.
    if (cursor == m_cursor)
        return;
    m_cursor = cursor;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (cursor == crHourGlass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

int TApplication::screenWidth() const {
    if (m_width > 0)
        return m_width;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

int TApplication::screenHeight() const {
    if (m_height > 0)
        return m_height;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

void TApplication::setDisplaySize(int width, int height) {
    m_width = width;
    m_height = height;
}

QMainWindow* TApplication::MainForm() {
    // Also true after the window was destroyed from outside, so a new one is made then.
    if (!m_mainForm) {
        auto* window = new QMainWindow();
        window->setObjectName(QStringLiteral("frmPrincipal"));
        auto* area = new QMdiArea(window);
        area->setObjectName(QStringLiteral("mdiArea"));
        window->setCentralWidget(area);
        window->resize(1024, 768);
        m_mainForm = window;
        m_mdiArea = area;
        m_ownsMainForm = true;
    }
    return m_mainForm;
}

QMdiArea* TApplication::mdiArea() {
    // Called for its effect: it makes the main form and its area when there is none yet.
    MainForm();
    return m_mdiArea;
}

void TApplication::setMainForm(QMainWindow* mainForm, QMdiArea* mdiArea) {
    // Only a window made by MainForm() is deleted here. Passing that same window in keeps it and
    // hands its ownership to the caller.
    if (m_ownsMainForm && m_mainForm && m_mainForm != mainForm)
        delete m_mainForm.data();
    m_mainForm = mainForm;
    m_mdiArea = mdiArea;
    m_ownsMainForm = false;
}

void TApplication::destroyForms() {
    // Guarded copies: a screen that is another's child (a window of a chart screen) goes with its owner,
    // and must not be deleted a second time after it.
    const QList<QPointer<TForm>> forms = m_forms;
    m_forms.clear();
    for (const QPointer<TForm>& form : forms) {
        if (!form)
            continue;
        QWidget* frame = form->frame();
        if (frame && frame != form)
            delete frame;
        else
            delete form;
    }
}

TApplication& Application() {
    static TApplication* application = [] {
        auto* app = new TApplication();
        // Ends with the Qt application, while widgets can still be destroyed.
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, app,
                             [app] { app->destroyForms(); });
        return app;
    }();
    return *application;
}

} // namespace evolcusto::host
