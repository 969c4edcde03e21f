#pragma once
// A field of a dataset: a persistent field declared by the form (cdsVooNRVOO) or one made from the data.
// Its values are those of the dataset's current record; a field of an empty or closed dataset is null.

#include "server/DataPacket.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace evolcusto::host {

using evolcusto::server::FieldType;
class TDataSet;

class TField {
public:
    TField(TDataSet* dataSet, const QString& fieldName, FieldType type, int size);

    QString FieldName() const { return m_fieldName; }
    FieldType DataType() const { return m_type; }
    int Size() const { return m_size; }

    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void SetDisplayLabel(const QString& label) { m_displayLabel = label; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    QString EditMask() const { return m_editMask; }
    void SetEditMask(const QString& mask) { m_editMask = mask; }
    int DisplayWidth() const { return m_displayWidth > 0 ? m_displayWidth : (m_size > 0 ? m_size : 10); }
    void SetDisplayWidth(int width) { m_displayWidth = width; }

    QVariant Value() const;
    bool IsNull() const;
    QString AsString() const; // dates as dd/mm/yyyy, null as empty text
    double AsFloat() const;   // null as 0
    QDate AsDateTime() const; // the date (this system's values carry no time); null as a null QDate

    TDataSet* DataSet() const { return m_dataSet; }

private:
    TDataSet* m_dataSet;
    QString m_fieldName;
    FieldType m_type;
    int m_size;
    QString m_displayLabel;
    bool m_visible = true;
    QString m_editMask;
    int m_displayWidth = 0;
};

} // namespace evolcusto::host
