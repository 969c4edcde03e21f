#pragma once
// A date edit dd/mm/yyyy. IsDateValid() is true for a real date and for an empty field; GetDate() gives the
// date (a null QDate when empty or invalid). A valid date shows in ValidDateColor (blue by default) with its
// weekday name from NomeSemana (Sunday first) beside the text. SaveTime false keeps the date without time.

#include "host/controls/Colors.h"
#include "host/controls/TMaskEdit.h"

#include <QDate>
#include <QStringList>

class QLabel;

namespace evolcusto::host {

class TDateEditPlus : public TMaskEdit {
    Q_OBJECT
    Q_PROPERTY(bool SaveTime READ SaveTime WRITE SetSaveTime)
    Q_PROPERTY(QStringList NomeSemana READ NomeSemana WRITE SetNomeSemana)
public:
    explicit TDateEditPlus(QWidget* parent = nullptr);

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

    // The weekday name shown beside the date; empty when the date is not valid.
    QString weekdayText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    bool emptyDigits() const;

    bool m_saveTime = false;
    TColor m_validColor = clBlue;
    QStringList m_nomeSemana;
    QLabel* m_weekday = nullptr;
};

} // namespace evolcusto::host
