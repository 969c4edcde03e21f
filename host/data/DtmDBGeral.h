#pragma once
// The shared database module: one QSqlDatabase opened from an SQLite file path or a PostgreSQL
// connection string ("postgresql://user:password@host:port/db" or "host=... dbname=... user=..."); which of
// the two a location names is the database's own rule (db/DatabaseLocation.h). The password is never
// logged or shown in messages.

#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>

namespace evolcusto::host {

class TDtmDBGeral : public QObject {
    Q_OBJECT
public:
    explicit TDtmDBGeral(QObject* parent = nullptr);
    ~TDtmDBGeral() override;

    // Opens the database; throws evolcusto::host::Exception with the driver's text when it cannot.
    void Open(const QString& pathOrConnectionString);
    void Close();
    bool IsOpen() const;
    // The open database; throws evolcusto::host::Exception when none is open.
    QSqlDatabase Database() const;
    // What a failed statement's error says to the user: a table the database's role may not read
    // (PostgreSQL's insufficient_privilege) becomes a sentence naming the role and the table, and what to
    // ask of the administrator; any other error is the driver's text.
    QString ErrorText(const QSqlError& error) const;

private:
    QString m_connectionName;
};

} // namespace evolcusto::host
