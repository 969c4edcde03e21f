#include "host/data/TADOIBQuery.h"
#include "host/data/DtmDBGeral.h"
#include "host/services/Exceptions.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

namespace evolcusto::host {

using evolcusto::server::DataPacket;
using evolcusto::server::FieldDef;

namespace {

bool isIdentStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}
bool isIdentChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Replaces each ":NAME" outside quotes with "?" and lists the names in order. "::" (a PostgreSQL cast)
// is kept as it is.
QString toPositional(const QString& sql, QStringList& names) {
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char(':')) {
            out += QStringLiteral("::");
            ++i;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < sql.size() && isIdentStart(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < sql.size() && isIdentChar(sql[j]))
                ++j;
            names.append(sql.mid(i + 1, j - i - 1).toUpper());
            out += QLatin1Char('?');
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

FieldType typeOfColumn(QMetaType type) {
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    default:
        return FieldType::String;
    }
}

// A database value as the field's type holds it (SQLite gives dates as ISO text, PostgreSQL as QDate).
QVariant convert(const QVariant& value, FieldType type) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case FieldType::String:
        return value.toString();
    case FieldType::Float:
        return value.toDouble();
    case FieldType::Integer:
        return value.toLongLong();
    case FieldType::DateTime:
        if (value.typeId() == QMetaType::QDate)
            return value.toDate();
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().date();
        {
            const QDate d = QDate::fromString(value.toString().left(10), Qt::ISODate);
            return d.isValid() ? QVariant(d) : QVariant();
        }
    }
    return {};
}

} // namespace

TADOIBQuery::TADOIBQuery(QObject* parent) : QObject(parent), m_dataSet(std::make_unique<TDataSet>()) {
    connect(this, &QObject::objectNameChanged, this,
            [this](const QString& name) { m_dataSet->setObjectName(name); });
}

TADOIBQuery::~TADOIBQuery() = default;

void TADOIBQuery::SetSQL(const QString& sql) {
    m_sql = sql;
    m_placeholderOrder.clear();
    m_positionalSql = toPositional(sql, m_placeholderOrder);
    std::vector<std::unique_ptr<TParam>> params;
    for (const QString& name : m_placeholderOrder) {
        if (std::any_of(params.begin(), params.end(), [&](const auto& p) { return p->Name() == name; }))
            continue;
        auto it =
            std::find_if(m_params.begin(), m_params.end(), [&](const auto& p) { return p->Name() == name; });
        params.push_back(it != m_params.end() ? std::move(*it) : std::make_unique<TParam>(name));
    }
    m_params = std::move(params);
}

TParam& TADOIBQuery::ParamByName(const QString& name) {
    const QString key = name.toUpper();
    for (const auto& p : m_params)
        if (p->Name() == key)
            return *p;
    throw Exception(QStringLiteral("Parâmetro %1 não existe na consulta %2.").arg(name, objectName()));
}

QList<TParam*> TADOIBQuery::Params() const {
    QList<TParam*> out;
    for (const auto& p : m_params)
        out.append(p.get());
    return out;
}

void TADOIBQuery::Open() {
    const auto fail = [&](const QSqlError& error) {
        throw Exception(QStringLiteral("Erro ao consultar o banco de dados (%1): %2")
                            .arg(objectName(), dtmDBGeral().ErrorText(error)));
    };
    // Prepares, binds and runs the text on the open connection; answers whether it ran.
    std::optional<QSqlQuery> query;
    const auto run = [&] {
        query.emplace(dtmDBGeral().Database());
        query->setForwardOnly(true);
        if (!query->prepare(m_positionalSql))
            return false;
        for (const QString& name : m_placeholderOrder) {
            const TParam& p = ParamByName(name);
            query->addBindValue(p.IsNull() ? QVariant(QMetaType::fromType<QString>()) : p.Value());
        }
        return query->exec();
    };
    if (dtmDBGeral().Lost())
        dtmDBGeral().Reopen(); // the last query found the database away: it may be back
    if (!run()) {
        // A PostgreSQL connection that broke under us (the server restarted, the backend ended) is made
        // again, and the query, which only reads, run once more; any other failure is the query's own.
        const QSqlError error = query->lastError();
        if (!dtmDBGeral().IsPostgres() || dtmDBGeral().Answers())
            fail(error);
        query.reset(); // the connection goes away with Reopen(): nothing may still use it
        dtmDBGeral().Reopen();
        if (!run())
            fail(query->lastError());
    }
    QSqlQuery& rows = *query;

    const QSqlRecord record = rows.record();
    DataPacket packet;
    QList<FieldType> types;
    for (int i = 0; i < record.count(); ++i) {
        const QString column = record.fieldName(i);
        const TField* declared = m_dataSet->FindField(column);
        const FieldType type = declared ? declared->DataType() : typeOfColumn(record.field(i).metaType());
        packet.fields.append(FieldDef{column.toUpper(), type, declared ? declared->Size() : 0});
        types.append(type);
    }
    while (rows.next()) {
        QVariantList row;
        row.reserve(types.size());
        for (int i = 0; i < types.size(); ++i)
            row.append(convert(rows.value(i), types[i]));
        packet.rows.append(row);
    }
    m_dataSet->loadPacket(packet);
}

void TADOIBQuery::Close() {
    m_dataSet->Close();
}

bool TADOIBQuery::Active() const {
    return m_dataSet->Active();
}

} // namespace evolcusto::host
