/*
 * Edits a date through a fixed input mask and mirrors its weekday in a label that is a sibling of
 * the edit. Typing, SetDate and the setters end in refresh, which parses the shown text anew,
 * colours it and fills the label, then calls placeWeekday for position and visibility. The date
 * itself is not stored: the text is the one source. Parent and font changes go through
 * adoptWeekday first, because the label must have the right parent and font before it is placed.
 */
#include "host/controls/TDateEditPlus.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>

namespace evolcusto::host {

namespace {

// MM is the month in Qt's format; mm would mean minutes.
constexpr const char* kDateFormat = "dd/MM/yyyy";
// The weekday's font against the edit's, and its indent so that it starts under the date's first digit.
constexpr double kWeekdayScale = 0.85;
constexpr int kWeekdayIndent = 2;

} // namespace

TDateEditPlus::TDateEditPlus(QWidget* parent) : TMaskEdit(parent) {
    m_nomeSemana = {QStringLiteral("Domingo"), QStringLiteral("Segunda"), QStringLiteral("Terça"),
                    QStringLiteral("Quarta"),  QStringLiteral("Quinta"),  QStringLiteral("Sexta"),
                    QStringLiteral("Sábado")};
    // Converted to the Qt mask 99/99/9999;_ and set before textChanged is connected, so refresh
    // first runs at the end of the constructor.
    SetEditMask(QStringLiteral("!00/00/0000;1;_"));
    connect(this, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
        if (m_weekday)
            m_weekday->setObjectName(weekdayLabelName(name));
    });
    adoptWeekday();
    refresh();
}

// m_weekday is a QPointer: if the parent has already destroyed the label it is null here, and
// deleting null does nothing.
TDateEditPlus::~TDateEditPlus() {
    // The label belongs to the parent; it goes with the edit all the same.
    delete m_weekday.data();
}

QString TDateEditPlus::weekdayLabelName(const QString& editName) {
    const QLatin1String prefix("dep");
    return QStringLiteral("lblDiaSemana") +
           (editName.startsWith(prefix) ? editName.mid(prefix.size()) : editName);
}

bool TDateEditPlus::IsEmpty() const {
    return emptyDigits();
}

// Looks for digits because the mask's slashes and blanks are still in displayText: __/__/____ is
// empty, 1_/__/____ is not.
bool TDateEditPlus::emptyDigits() const {
    for (QChar c : displayText())
        if (c.isDigit())
            return false;
    return true;
}

bool TDateEditPlus::IsDateValid() const {
    return IsEmpty() || GetDate().isValid();
}

// A partly filled field or an impossible day such as 31/02/2024 does not parse and gives a null
// date.
QDate TDateEditPlus::GetDate() const {
    return QDate::fromString(displayText(), QString::fromLatin1(kDateFormat));
}

void TDateEditPlus::SetDate(const QDate& date) {
    SetText(date.isValid() ? date.toString(QString::fromLatin1(kDateFormat)) : QString());
}

void TDateEditPlus::SetValidDateColor(TColor color) {
    m_validColor = color;
    refresh();
}

void TDateEditPlus::SetNomeSemana(const QStringList& names) {
    m_nomeSemana = names;
    refresh();
}

QString TDateEditPlus::weekdayText() const {
    const QDate date = GetDate();
    if (!date.isValid())
        return {};
    // Monday 01/01/2024 gives 1 % 7 = 1, Segunda; a Sunday gives 7 % 7 = 0, Domingo. A list too
    // short for the index gives an empty text.
    const int index = date.dayOfWeek() % 7; // Qt: Monday 1 .. Sunday 7; the names start on Sunday
    return index < m_nomeSemana.size() ? m_nomeSemana[index] : QString();
}

bool TDateEditPlus::event(QEvent* event) {
    const bool handled = TMaskEdit::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
        // Reparenting hides a widget in Qt, so the refresh after it is also what shows the label
        // again.
        adoptWeekday();
        refresh();
        break;
    case QEvent::FontChange:
        adoptWeekday();
        placeWeekday();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::EnabledChange:
        placeWeekday();
        break;
    default:
        break;
    }
    return handled;
}

void TDateEditPlus::adoptWeekday() {
    QWidget* parent = parentWidget();
    if (!parent) {
        // The label stays with its former parent, hidden, until the edit gets a new one.
        if (m_weekday)
            m_weekday->hide();
        return;
    }
    if (!m_weekday) {
        m_weekday = new QLabel(parent);
        m_weekday->setObjectName(weekdayLabelName(objectName()));
        m_weekday->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_weekday->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    } else if (m_weekday->parentWidget() != parent) {
        m_weekday->setParent(parent);
    }
    // Scaled from the edit's font, not the label's, so repeated calls do not shrink it further. A
    // font set in pixels reports no point size and takes the second branch: 16 px gives 14.
    QFont small = font();
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * kWeekdayScale);
    else
        small.setPixelSize(qMax(1, qRound(small.pixelSize() * kWeekdayScale)));
    m_weekday->setFont(small);
}

void TDateEditPlus::placeWeekday() {
    // Coordinates are relative to the parent, so they hold for the label only while both share
    // one.
    if (!m_weekday || m_weekday->parentWidget() != parentWidget())
        return;
    // Directly below the field, as wide as it and one line of the label's font high.
    const int height = QFontMetrics(m_weekday->font()).height();
    m_weekday->setGeometry(x() + kWeekdayIndent, y() + this->height(), width() - kWeekdayIndent, height);
    m_weekday->setEnabled(isEnabled());
    // isHidden, unlike isVisible, stays false while merely the parent is hidden, so the label
    // appears together with the form.
    m_weekday->setVisible(!isHidden() && GetDate().isValid());
}

void TDateEditPlus::refresh() {
    const bool valid = GetDate().isValid();
    setFontColor(this, valid ? m_validColor : clWindowText);
    if (!m_weekday)
        return;
    m_weekday->setText(weekdayText());
    // The weekday in the valid date's colour; the disabled group keeps the platform's grey.
    QPalette palette = m_weekday->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText, toQColor(m_validColor));
    m_weekday->setPalette(palette);
    placeWeekday();
}

} // namespace evolcusto::host
