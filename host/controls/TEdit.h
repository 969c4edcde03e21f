#pragma once
// An edit with the events Qt lacks: OnExit when it loses the focus, OnChange on every text change (also
// from code). CharCase upper turns what is typed or set to upper case; MaxLength limits the text. Control
// characters (tabs, line breaks) pasted or set are dropped.

#include <QLineEdit>

namespace evolcusto::host {

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(int CharCase READ CharCase WRITE SetCharCase)
    Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
public:
    explicit TEdit(QWidget* parent = nullptr);

    int CharCase() const { return m_charCase; }
    void SetCharCase(int charCase);
    int MaxLength() const { return maxLength(); }
    void SetMaxLength(int length) { setMaxLength(length); }

    // The stored text (for a masked edit: as its mask stores it).
    virtual QString Text() const { return text(); }
    // Writes as code does; OnChange runs when the text changes.
    virtual void SetText(const QString& value);

    // Runs the exit event as a focus loss does.
    void Exit() { emit OnExit(); }

signals:
    void OnChange();
    void OnExit();

protected:
    QString applyCase(const QString& value) const;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_charCase = ecNormal;
};

} // namespace evolcusto::host
