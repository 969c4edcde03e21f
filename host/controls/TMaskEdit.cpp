/*
 * Converts a Delphi edit mask into a QLineEdit input mask plus a list marking which displayed
 * positions are literals, and reads and writes the field through that pair. SetEditMask builds the
 * pair, and Text and NothingEntered then walk the displayed text against the list to tell entered
 * characters from literals and blanks. The mouse handlers use the same test to send the cursor to
 * the start of an unfilled mask. An empty input mask means no mask is set, and the control then
 * behaves as a plain TEdit.
 */
#include "host/controls/TMaskEdit.h"

namespace evolcusto::host {

namespace {

bool isQtMaskChar(QChar c) {
    return QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\;").contains(c);
}

} // namespace

// "9.99;0;_" gives the input mask "0.00;_", isLiteral {false, true, false, false}, saveLiterals
// false and blank '_'. The fields are found by counting from the end, so a semicolon earlier in
// the picture stays part of it.
ConvertedMask convertDelphiMask(const QString& delphiMask) {
    ConvertedMask out;
    QString picture = delphiMask;
    const qsizetype n = delphiMask.size();
    // "picture;save literals;blank": the two last fields are one character each.
    if (n >= 4 && delphiMask[n - 2] == QLatin1Char(';') && delphiMask[n - 4] == QLatin1Char(';')) {
        out.blank = delphiMask[n - 1];
        out.saveLiterals = delphiMask[n - 3] != QLatin1Char('0');
        picture = delphiMask.left(n - 4);
    } else if (n >= 2 && delphiMask[n - 2] == QLatin1Char(';')) {
        out.saveLiterals = delphiMask[n - 1] != QLatin1Char('0');
        picture = delphiMask.left(n - 2);
    }
    if (picture.isEmpty())
        return out;

    QString mask;
    // The escaping backslash is not displayed, so it gets no entry in isLiteral; mask and list
    // must stay in step position by position.
    const auto literal = [&](QChar c) {
        if (isQtMaskChar(c))
            mask += QLatin1Char('\\');
        mask += c;
        out.isLiteral.append(true);
    };
    const auto position = [&](char qtChar) {
        mask += QLatin1Char(qtChar);
        out.isLiteral.append(false);
    };
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        switch (c.unicode()) {
        case '\\':
            if (i + 1 < picture.size())
                literal(picture[++i]);
            break;
        case '>':
            // Case switches take up no displayed position, so they add nothing to isLiteral.
            mask += QLatin1Char('>');
            break;
        case '<': // "<>" turns case conversion off
            if (i + 1 < picture.size() && picture[i + 1] == QLatin1Char('>')) {
                mask += QLatin1Char('!');
                ++i;
            } else {
                mask += QLatin1Char('<');
            }
            break;
        case '!': // Delphi's "keep leading blanks" flag has no Qt counterpart and changes no value
            break;
        case 'L':
            position('A');
            break;
        case 'l':
            position('a');
            break;
        case 'A':
            position('N');
            break;
        case 'a':
            position('n');
            break;
        case 'C':
            position('X');
            break;
        case 'c':
            position('x');
            break;
        // The digit codes swap meaning: Delphi's required digit is 0 and Qt's is 9, while the
        // optional one is 9 in Delphi and 0 in Qt.
        case '0':
            position('9');
            break;
        case '9':
            position('0');
            break;
        case '#':
            position('#');
            break;
        case '_':
            literal(QLatin1Char(' '));
            break;
        default:
            literal(c);
            break;
        }
    }
    // QLineEdit takes the character after the semicolon as the one shown in unfilled positions.
    out.inputMask = mask + QLatin1Char(';') + out.blank;
    return out;
}

TMaskEdit::TMaskEdit(QWidget* parent) : TEdit(parent) {}

bool TMaskEdit::NothingEntered() const {
    if (m_mask.inputMask.isEmpty())
        return text().isEmpty();
    const QString shown = displayText();
    for (qsizetype i = 0; i < shown.size() && i < m_mask.isLiteral.size(); ++i)
        if (!m_mask.isLiteral[i] && shown[i] != m_mask.blank)
            return false;
    return true;
}

void TMaskEdit::cursorToStartWhenEmpty() {
    // QLineEdit leaves the cursor where the click fell; in an empty mask that is mid-way through it and
    // the typed characters would fill the last positions only.
    if (!m_mask.inputMask.isEmpty() && !hasSelectedText() && NothingEntered())
        setCursorPosition(0);
}

void TMaskEdit::mousePressEvent(QMouseEvent* event) {
    // The base class must place the cursor first, or its own handling of the click would override
    // the move to the start.
    TEdit::mousePressEvent(event);
    cursorToStartWhenEmpty();
}

void TMaskEdit::mouseReleaseEvent(QMouseEvent* event) {
    TEdit::mouseReleaseEvent(event);
    cursorToStartWhenEmpty();
}

void TMaskEdit::SetEditMask(const QString& delphiMask) {
    // Read before m_mask changes, because Text() interprets the displayed text with the current
    // mask; the value is then laid into the new one.
    const QString stored = Text();
    m_editMask = delphiMask;
    m_mask = convertDelphiMask(delphiMask);
    setInputMask(m_mask.inputMask);
    if (!stored.isEmpty())
        SetText(stored);
}

QString TMaskEdit::Text() const {
    if (m_mask.inputMask.isEmpty())
        return text();
    if (m_mask.saveLiterals)
        return text();
    const QString shown = displayText();
    QString stored;
    // With picture "9.99" and blank '_', a displayed "1.2_" gives "12": the point is a literal and
    // the last position is unfilled.
    for (qsizetype i = 0; i < shown.size() && i < m_mask.isLiteral.size(); ++i) {
        if (m_mask.isLiteral[i] || shown[i] == m_mask.blank)
            continue;
        stored += shown[i];
    }
    return stored;
}

void TMaskEdit::SetText(const QString& value) {
    if (m_mask.inputMask.isEmpty()) {
        TEdit::SetText(value);
        return;
    }
    setText(applyCase(value));
}

} // namespace evolcusto::host
