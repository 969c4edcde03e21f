#include "host/data/TDataSet.h"
#include "host/services/Exceptions.h"

namespace evolcusto::host {

using evolcusto::server::DataPacket;
using evolcusto::server::typeName;

TDataSet::TDataSet(QObject* parent) : QObject(parent) {}

TDataSet::~TDataSet() = default;

TField* TDataSet::AddField(const QString& fieldName, FieldType type, int size, const QString& displayLabel,
                           bool visible, const QString& editMask) {
    if (!m_persistent) {
        // The first persistent field replaces any fields that came from earlier data.
        m_fields.clear();
        m_columnOfField.clear();
        m_persistent = true;
    }
    auto field = std::make_unique<TField>(this, fieldName, type, size);
    field->SetDisplayLabel(displayLabel);
    field->SetVisible(visible);
    field->SetEditMask(editMask);
    m_fields.push_back(std::move(field));
    m_columnOfField.append(m_packet.fieldIndex(fieldName));
    return m_fields.back().get();
}

namespace {

bool compatible(FieldType declared, FieldType received) {
    // An integer column may feed a float field (a whole value); nothing else converts silently.
    return declared == received || (declared == FieldType::Float && received == FieldType::Integer);
}

} // namespace

void TDataSet::loadPacket(const DataPacket& packet) {
    const QString name = objectName().isEmpty() ? QStringLiteral("o conjunto de dados") : objectName();
    QList<int> columns;
    if (m_persistent) {
        for (const auto& field : m_fields) {
            const int column = packet.fieldIndex(field->FieldName());
            if (column < 0)
                throw Exception(QStringLiteral("Os dados recebidos para %1 não têm o campo %2. Verifique a "
                                               "versão do servidor de custos.")
                                    .arg(name, field->FieldName()));
            const FieldType received = packet.fields[column].type;
            if (!compatible(field->DataType(), received))
                throw Exception(
                    QStringLiteral("O campo %1 de %2 veio como %3, mas é %4. Verifique a versão do "
                                   "servidor de custos.")
                        .arg(field->FieldName(), name, typeName(received), typeName(field->DataType())));
            columns.append(column);
        }
    } else {
        m_fields.clear();
        for (int i = 0; i < packet.fields.size(); ++i) {
            const auto& def = packet.fields[i];
            m_fields.push_back(std::make_unique<TField>(this, def.name, def.type, def.size));
            columns.append(i);
        }
    }
    m_packet = packet;
    m_columnOfField = columns;
    m_active = true;
    First();
}

void TDataSet::Close() {
    m_active = false;
    m_packet.rows.clear();
    m_current = 0;
    m_eof = true;
    emit DataChanged();
}

void TDataSet::First() {
    m_current = 0;
    m_eof = IsEmpty();
    emit DataChanged();
}

void TDataSet::Next() {
    if (IsEmpty()) {
        m_eof = true;
        return;
    }
    if (m_current + 1 < m_packet.rows.size()) {
        ++m_current;
        m_eof = false;
    } else {
        m_eof = true;
    }
    emit DataChanged();
}

void TDataSet::Last() {
    m_current = IsEmpty() ? 0 : static_cast<int>(m_packet.rows.size()) - 1;
    m_eof = true;
    emit DataChanged();
}

bool TDataSet::Eof() const {
    return !m_active || m_eof;
}
bool TDataSet::IsEmpty() const {
    return !m_active || m_packet.rows.isEmpty();
}
int TDataSet::RecordCount() const {
    return m_active ? static_cast<int>(m_packet.rows.size()) : 0;
}
int TDataSet::RecNo() const {
    return IsEmpty() ? 0 : m_current + 1;
}

void TDataSet::SetRecNo(int recNo) {
    if (recNo < 1 || recNo > RecordCount())
        throw Exception(QStringLiteral("Registro %1 fora de %2 (1 a %3).")
                            .arg(recNo)
                            .arg(objectName())
                            .arg(RecordCount()));
    m_current = recNo - 1;
    m_eof = false;
    emit DataChanged();
}

TField* TDataSet::FindField(const QString& name) const {
    for (const auto& f : m_fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const {
    if (TField* f = FindField(name))
        return f;
    throw Exception(
        QStringLiteral("Campo %1 não encontrado em %2.")
            .arg(name, objectName().isEmpty() ? QStringLiteral("o conjunto de dados") : objectName()));
}

QList<TField*> TDataSet::Fields() const {
    QList<TField*> out;
    for (const auto& f : m_fields)
        out.append(f.get());
    return out;
}

QVariant TDataSet::valueAt(const TField* field) const {
    if (IsEmpty())
        return {};
    return valueAt(m_current, field);
}

QVariant TDataSet::valueAt(int row, const TField* field) const {
    if (!m_active || row < 0 || row >= m_packet.rows.size())
        return {};
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].get() != field)
            continue;
        const int column = m_columnOfField.value(static_cast<int>(i), -1);
        return column < 0 ? QVariant() : m_packet.rows[row].value(column);
    }
    return {};
}

} // namespace evolcusto::host
