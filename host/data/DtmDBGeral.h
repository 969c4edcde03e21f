#pragma once
// The shared database module: one QSqlDatabase opened from an SQLite file path or a PostgreSQL
// connection string ("postgresql://user:password@host:port/db" or "host=... dbname=... user=..."); which of
// the two a location names is the database's own rule (db/DatabaseLocation.h). The password is never
// logged or shown in messages. There is one, dtmDBGeral(), for the host application and the module alike.

#include <QObject>
#include <QSqlDatabase>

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

private:
    QString m_connectionName;
};

// The one shared database module, made on first use.
TDtmDBGeral& dtmDBGeral();

} // namespace evolcusto::host
