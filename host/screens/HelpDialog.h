#pragma once
// The help dialog: shows the bundled HTML help page of a help context (10051400, 10051401, ...), or a page
// saying there is no help for it. It is not modal, so the screen stays usable.

#include <QDialog>

class QTextBrowser;

namespace evolcusto::host {

class HelpDialog : public QDialog {
    Q_OBJECT
public:
    explicit HelpDialog(int context, QWidget* parent = nullptr);
    int context() const { return m_context; }
    // The page shown, as plain text (for tests).
    QString pageText() const;

private:
    int m_context;
    QTextBrowser* m_browser;
};

// Opens (or brings forward) the help dialog of the context and returns it.
HelpDialog* showHelpContext(int context, QWidget* parent);
// The help dialog now open, or nullptr.
HelpDialog* currentHelpDialog();

} // namespace evolcusto::host
