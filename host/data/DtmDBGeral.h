#pragma once
// The shared database module: one QSqlDatabase opened from an SQLite file path or a PostgreSQL
// connection string ("postgresql://user:password@host:port/db" or "host=... dbname=... user=..."); which of
// the two a location names is the database's own rule (db/DatabaseLocation.h). The password is never
// logged or shown in messages. There is one, dtmDBGeral(), for the host application and the module alike.
// A PostgreSQL connection can break under the host (the server restarted, the backend ended): Reopen()
// makes it again on the same location, and TADOIBQuery does so once when a query found it broken.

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
    // Whether the open database is PostgreSQL.
    bool IsPostgres() const { return m_postgres; }
    // Whether the open connection still answers: a trivial query, for a query's failure to be told apart
    // from a lost connection.
    bool Answers() const;
    // Opens the last location again; throws evolcusto::host::Exception saying the database is unavailable
    // when it cannot, and is then Lost() until a Reopen() succeeds or Close() is called.
    void Reopen();
    bool Lost() const { return m_lost; }
    // The open database; throws evolcusto::host::Exception when none is open.
    QSqlDatabase Database() const;
    // What a failed statement's error says to the user: a table the database's role may not read
    // (PostgreSQL's insufficient_privilege) becomes a sentence naming the role and the table, and what to
    // ask of the administrator; any other error is the driver's text.
    QString ErrorText(const QSqlError& error) const;

private:
    QString m_connectionName;
    QString m_location; // the last one opened, for Reopen(); never shown (it may hold the password)
    bool m_postgres = false;
    bool m_lost = false;
};

// The one shared database module, made on first use.
TDtmDBGeral& dtmDBGeral();

} // namespace evolcusto::host
