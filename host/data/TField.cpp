#include "host/data/TField.h"
#include "host/data/TDataSet.h"

namespace evolcusto::host {

TField::TField(TDataSet* dataSet, const QString& fieldName, FieldType type, int size)
    : m_dataSet(dataSet), m_fieldName(fieldName), m_type(type), m_size(size) {}

QVariant TField::Value() const {
    return m_dataSet ? m_dataSet->valueAt(this) : QVariant();
}

bool TField::IsNull() const {
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}

QString TField::AsString() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return {};
    switch (m_type) {
    case FieldType::DateTime:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case FieldType::Float:
        return QString::number(v.toDouble(), 'g', 15);
    case FieldType::Integer:
        return QString::number(v.toLongLong());
    case FieldType::String:
        break;
    }
    return v.toString();
}

double TField::AsFloat() const {
    return IsNull() ? 0.0 : Value().toDouble();
}

QDate TField::AsDateTime() const {
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString)
        return QDate::fromString(v.toString().left(10), Qt::ISODate);
    return v.toDate();
}

} // namespace evolcusto::host
