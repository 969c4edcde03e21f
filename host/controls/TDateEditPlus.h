#pragma once
// A date edit dd/mm/yyyy. IsDateValid() is true for a real date and for an empty field; GetDate() gives the
// date (a null QDate when empty or invalid). A valid date shows in ValidDateColor (blue by default) with its
// weekday name from NomeSemana (Sunday first) in a small label just below the field, so the field keeps
// its whole width for the date. The label is a sibling of the edit named after it (depInicial:
// lblDiaSemanaInicial); it follows the edit's place, visibility and enabled state and goes with it.
// SaveTime false keeps the date without time.

#include "host/controls/Colors.h"
#include "host/controls/TMaskEdit.h"

#include <QDate>
#include <QLabel>
#include <QPointer>
#include <QStringList>

namespace evolcusto::host {

class TDateEditPlus : public TMaskEdit {
    Q_OBJECT
    Q_PROPERTY(bool SaveTime READ SaveTime WRITE SetSaveTime)
    Q_PROPERTY(QStringList NomeSemana READ NomeSemana WRITE SetNomeSemana)
public:
    explicit TDateEditPlus(QWidget* parent = nullptr);
    ~TDateEditPlus() override;

    bool IsDateValid() const;
    bool IsEmpty() const;
    QDate GetDate() const;
    void SetDate(const QDate& date);

    bool SaveTime() const { return m_saveTime; }
    void SetSaveTime(bool saveTime) { m_saveTime = saveTime; }
    TColor ValidDateColor() const { return m_validColor; }
    void SetValidDateColor(TColor color);
    QStringList NomeSemana() const { return m_nomeSemana; }
    void SetNomeSemana(const QStringList& names);

    // The weekday name shown below the date; empty when the date is not valid.
    QString weekdayText() const;
    // The label showing it, once the edit has a parent; nullptr before.
    QLabel* weekdayLabel() const { return m_weekday; }
    // The weekday label's name for an edit's name: "dep" gives way to "lblDiaSemana".
    static QString weekdayLabelName(const QString& editName);

protected:
    bool event(QEvent* event) override;

private:
    void refresh();
    void placeWeekday();
    void adoptWeekday();
    bool emptyDigits() const;

    bool m_saveTime = false;
    TColor m_validColor = clBlue;
    QStringList m_nomeSemana;
    QPointer<QLabel> m_weekday;
};

} // namespace evolcusto::host
