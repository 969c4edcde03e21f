#pragma once
// A TEdit with a Delphi edit mask "picture;save literals;blank", e.g. ">aaaa;0; " or "9.99.999.9999;0;_".
// Picture characters: L/l letter (required/optional), A/a letter or digit, C/c any character, 0/9 digit,
// # digit or sign, > upper case, < lower case, <> no case change, \ next character literal; anything else is
// a literal. Text() gives what was entered, without the literals when "save literals" is 0 and without the
// blanks of unfilled positions. SetText accepts the text with or without literals.
// A click into a field that holds nothing entered yet puts the cursor on its first position, so typing fills
// the mask from its start wherever the field was clicked.

#include "host/controls/TEdit.h"

#include <QList>

namespace evolcusto::host {

// A Delphi mask converted for QLineEdit::setInputMask, with the literal positions of the displayed text.
struct ConvertedMask {
    QString inputMask;     // for QLineEdit (empty when the Delphi mask is empty)
    QList<bool> isLiteral; // one per displayed position
    bool saveLiterals = true;
    QChar blank = QLatin1Char('_');
};
ConvertedMask convertDelphiMask(const QString& delphiMask);

class TMaskEdit : public TEdit {
    Q_OBJECT
    Q_PROPERTY(QString EditMask READ EditMask WRITE SetEditMask)
public:
    explicit TMaskEdit(QWidget* parent = nullptr);

    QString EditMask() const { return m_editMask; }
    void SetEditMask(const QString& delphiMask);

    QString Text() const override;
    void SetText(const QString& value) override;
    // The text as shown, literals and blanks included.
    QString EditText() const { return displayText(); }
    // True when no position of the mask holds an entered character (only blanks and literals show).
    bool NothingEntered() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void cursorToStartWhenEmpty();
    QString m_editMask;
    ConvertedMask m_mask;
};

} // namespace evolcusto::host
