#pragma once
// SQL on the shared database (dtmDBGeral) with named parameters ":P_CDFILIAL". Every parameter is bound,
// never spliced into the text; one not set or cleared is NULL. Parameter names match case-insensitively.
// The convention of the queries: each code parameter :P_X has an all-rows partner :P_TX that selects every
// row when it holds "T". Query() is the inner dataset with the rows (persistent fields as TDataSet).

#include "host/data/TDataSet.h"

#include <QObject>
#include <QVariant>
#include <memory>

namespace evolcusto::host {

class TParam {
public:
    explicit TParam(const QString& name) : m_name(name) {}
    QString Name() const { return m_name; }
    QString AsString() const { return m_value.toString(); }
    void SetAsString(const QString& value) { m_value = value; }
    void SetValue(const QVariant& value) { m_value = value; }
    QVariant Value() const { return m_value; }
    void Clear() { m_value = QVariant(); }
    bool IsNull() const { return m_value.isNull() || !m_value.isValid(); }

private:
    QString m_name;
    QVariant m_value;
};

class TADOIBQuery : public QObject {
    Q_OBJECT
public:
    explicit TADOIBQuery(QObject* parent = nullptr);
    ~TADOIBQuery() override;

    // Sets the text; the parameters are those named in it (values kept for names that stay).
    void SetSQL(const QString& sql);
    QString SQL() const { return m_sql; }
    TParam& ParamByName(const QString& name); // throws evolcusto::host::Exception for a name not in the text
    QList<TParam*> Params() const;

    // Runs the text; a database failure is a evolcusto::host::Exception (the driver's text, no parameter
    // values).
    void Open();
    void Close();
    bool Active() const;
    bool IsEmpty() const { return m_dataSet->IsEmpty(); }

    TField* AddField(const QString& fieldName, FieldType type, int size = 0, const QString& displayLabel = {},
                     bool visible = true, const QString& editMask = {}) {
        return m_dataSet->AddField(fieldName, type, size, displayLabel, visible, editMask);
    }
    TField* FieldByName(const QString& name) const { return m_dataSet->FieldByName(name); }
    TDataSet* Query() const { return m_dataSet.get(); }

private:
    QString m_sql;
    QString m_positionalSql;        // the text with each :NAME replaced by ?
    QStringList m_placeholderOrder; // the parameter name of each ? in order
    std::vector<std::unique_ptr<TParam>> m_params;
    std::unique_ptr<TDataSet> m_dataSet;
};

} // namespace evolcusto::host
