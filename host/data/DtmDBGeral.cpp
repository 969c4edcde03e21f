#include "host/data/DtmDBGeral.h"
#include "host/services/Exceptions.h"

#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>
#include <atomic>

namespace evolcusto::host {

namespace {

std::atomic<int> g_nextConnection{0};

bool isPostgres(const QString& location) {
    return location.startsWith(QLatin1String("postgresql://")) ||
           location.startsWith(QLatin1String("postgres://")) || location.contains(QLatin1String("dbname="));
}

// libpq's "key=value key='quoted value'" form; inside quotes a backslash takes the next character as it is.
QList<std::pair<QString, QString>> keywordPairs(const QString& location) {
    QList<std::pair<QString, QString>> pairs;
    qsizetype i = 0;
    const qsizetype n = location.size();
    while (i < n) {
        while (i < n && location[i].isSpace())
            ++i;
        const qsizetype keyStart = i;
        while (i < n && location[i] != QLatin1Char('=') && !location[i].isSpace())
            ++i;
        const QString key = location.mid(keyStart, i - keyStart);
        while (i < n && location[i].isSpace())
            ++i;
        if (i >= n || location[i] != QLatin1Char('='))
            break;
        ++i;
        while (i < n && location[i].isSpace())
            ++i;
        QString value;
        if (i < n && location[i] == QLatin1Char('\'')) {
            ++i;
            while (i < n && location[i] != QLatin1Char('\'')) {
                if (location[i] == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                value += location[i++];
            }
            ++i; // the closing quote
        } else {
            while (i < n && !location[i].isSpace())
                value += location[i++];
        }
        if (!key.isEmpty())
            pairs.append({key, value});
    }
    return pairs;
}

// Fills the PostgreSQL settings from a URI or from "key=value" pairs; other keys go to the options.
void configurePostgres(QSqlDatabase& db, const QString& location) {
    QStringList options;
    if (location.contains(QLatin1String("://"))) {
        const QUrl url(location);
        db.setHostName(url.host());
        if (url.port() > 0)
            db.setPort(url.port());
        db.setDatabaseName(url.path().mid(1));
        db.setUserName(url.userName());
        db.setPassword(url.password());
        for (const auto& item : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
            options.append(item.first + QLatin1Char('=') + item.second);
    } else {
        for (const auto& [key, value] : keywordPairs(location)) {
            if (key == QLatin1String("host") || key == QLatin1String("hostaddr"))
                db.setHostName(value);
            else if (key == QLatin1String("port"))
                db.setPort(value.toInt());
            else if (key == QLatin1String("dbname"))
                db.setDatabaseName(value);
            else if (key == QLatin1String("user"))
                db.setUserName(value);
            else if (key == QLatin1String("password"))
                db.setPassword(value);
            else
                options.append(key + QLatin1Char('=') + value);
        }
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
}

} // namespace

TDtmDBGeral::TDtmDBGeral(QObject* parent)
    : QObject(parent), m_connectionName(QStringLiteral("dtmDBGeral_%1").arg(g_nextConnection++)) {
    setObjectName(QStringLiteral("dtmDBGeral"));
}

TDtmDBGeral::~TDtmDBGeral() {
    Close();
}

void TDtmDBGeral::Open(const QString& location) {
    Close();
    const bool postgres = isPostgres(location);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), m_connectionName);
        if (postgres) {
            configurePostgres(db, location);
        } else {
            db.setDatabaseName(location);
            // The screens only read: a missing file must be an error, not a new empty database.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        }
        if (db.open())
            return;
        // The driver's text, never the connection string: it may hold the password.
        const QString reason = db.lastError().text().trimmed();
        const QString where =
            postgres ? QStringLiteral("PostgreSQL %1/%2").arg(db.hostName(), db.databaseName()) : location;
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw Exception(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(where, reason));
    }
}

void TDtmDBGeral::Close() {
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool TDtmDBGeral::IsOpen() const {
    return QSqlDatabase::contains(m_connectionName) &&
           QSqlDatabase::database(m_connectionName, false).isOpen();
}

bool TDtmDBGeral::IsPostgres() const {
    return IsOpen() && QSqlDatabase::database(m_connectionName, false).driverName() == QLatin1String("QPSQL");
}

QSqlDatabase TDtmDBGeral::Database() const {
    if (!IsOpen())
        throw Exception(QStringLiteral("O banco de dados não está aberto. Entre no sistema novamente."));
    return QSqlDatabase::database(m_connectionName, false);
}

} // namespace evolcusto::host
