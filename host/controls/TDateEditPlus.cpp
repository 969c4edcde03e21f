#include "host/controls/TDateEditPlus.h"

#include <QLabel>
#include <QResizeEvent>

namespace evolcusto::host {

namespace {

constexpr const char* kDateFormat = "dd/MM/yyyy";

} // namespace

TDateEditPlus::TDateEditPlus(QWidget* parent) : TMaskEdit(parent) {
    m_nomeSemana = {QStringLiteral("Domingo"), QStringLiteral("Segunda"), QStringLiteral("Terça"),
                    QStringLiteral("Quarta"),  QStringLiteral("Quinta"),  QStringLiteral("Sexta"),
                    QStringLiteral("Sábado")};
    SetEditMask(QStringLiteral("!00/00/0000;1;_"));
    m_weekday = new QLabel(this);
    m_weekday->setObjectName(QStringLiteral("lblDiaSemana"));
    QFont small = m_weekday->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_weekday->setFont(small);
    m_weekday->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QLineEdit::textChanged, this, [this] { refresh(); });
    refresh();
}

bool TDateEditPlus::IsEmpty() const {
    return emptyDigits();
}

bool TDateEditPlus::emptyDigits() const {
    for (QChar c : displayText())
        if (c.isDigit())
            return false;
    return true;
}

bool TDateEditPlus::IsDateValid() const {
    return IsEmpty() || GetDate().isValid();
}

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
    const int index = date.dayOfWeek() % 7; // Qt: Monday 1 .. Sunday 7; the names start on Sunday
    return index < m_nomeSemana.size() ? m_nomeSemana[index] : QString();
}

void TDateEditPlus::resizeEvent(QResizeEvent* event) {
    TMaskEdit::resizeEvent(event);
    refresh();
}

void TDateEditPlus::refresh() {
    const bool valid = GetDate().isValid();
    setFontColor(this, valid ? m_validColor : clWindowText);
    if (!m_weekday)
        return;
    m_weekday->setText(weekdayText());
    m_weekday->adjustSize();
    const int labelWidth = m_weekday->width();
    m_weekday->move(width() - labelWidth - 3, (height() - m_weekday->height()) / 2);
    m_weekday->setVisible(valid);
    setTextMargins(0, 0, valid ? labelWidth + 2 : 0, 0);
}

} // namespace evolcusto::host
