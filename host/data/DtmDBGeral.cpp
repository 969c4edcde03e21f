/*
 * Owns one named connection in Qt's connection registry, to PostgreSQL or to a SQLite file
 * depending on the location text. Open closes the previous connection, configures the driver and
 * either leaves an open connection behind or removes it and throws. Database() hands out that
 * connection and throws when it is not open, while Reopen repeats Open with the last location and
 * records a failure in m_lost. Handles from Database() should be gone before Close or Open runs,
 * because Qt requires that no handle or query still uses a connection being removed.
 */
#include "host/data/DtmDBGeral.h"
#include "host/services/Exceptions.h"

#include "db/DatabaseLocation.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <atomic>
#include <optional>

namespace evolcusto::host {

namespace {

// Gives each object its own connection name; being atomic, it yields distinct numbers even when
// objects are created in different threads.
std::atomic<int> g_nextConnection{0};

// Reads libpq's "key=value key='quoted value'" form one pair at a time.
class KeywordReader {
public:
    explicit KeywordReader(const QString& text) : m_text(text) {}

    // The next pair as key and value (the key may be empty); none at the end or where the text holds no
    // pair.
    std::optional<std::pair<QString, QString>> next() {
        // Spaces around the equals sign are accepted: "host = db1 port=5433" yields host/db1, then
        // port/5433. A word with no equals sign after it ends the reading there.
        skipSpaces();
        const qsizetype keyStart = m_at;
        while (!atEnd() && current() != QLatin1Char('=') && !current().isSpace())
            ++m_at;
        QString key = m_text.mid(keyStart, m_at - keyStart);
        skipSpaces();
        if (atEnd() || current() != QLatin1Char('='))
            return std::nullopt;
        ++m_at;
        skipSpaces();
        QString value = !atEnd() && current() == QLatin1Char('\'') ? quoted() : bare();
        return std::pair{std::move(key), std::move(value)};
    }

private:
    bool atEnd() const { return m_at >= m_text.size(); }
    // Valid only while atEnd() is false, which callers test first.
    QChar current() const { return m_text[m_at]; }
    void skipSpaces() {
        while (!atEnd() && current().isSpace())
            ++m_at;
    }
    // Inside quotes a backslash takes the next character as it is.
    QString quoted() {
        QString value;
        ++m_at; // the opening quote
        while (!atEnd() && current() != QLatin1Char('\'')) {
            // The value 'it\'s' is read as it's. A backslash that is the last character of the
            // text has nothing to escape and is kept.
            if (current() == QLatin1Char('\\') && m_at + 1 < m_text.size())
                ++m_at;
            value += m_text[m_at++];
        }
        // When the closing quote is absent this steps one past the end, which atEnd() still
        // reports as the end.
        ++m_at; // the closing quote
        return value;
    }
    QString bare() {
        const qsizetype start = m_at;
        while (!atEnd() && !current().isSpace())
            ++m_at;
        return m_text.mid(start, m_at - start);
    }

    // Held by reference, so the string must outlive the reader.
    const QString& m_text;
    qsizetype m_at = 0;
};

QList<std::pair<QString, QString>> keywordPairs(const QString& location) {
    QList<std::pair<QString, QString>> pairs;
    KeywordReader reader(location);
    // A pair with an empty key, such as "=x", is skipped without ending the loop; next() has
    // already moved past it.
    while (auto pair = reader.next())
        if (!pair->first.isEmpty())
            pairs.append(std::move(*pair));
    return pairs;
}

// Fills the PostgreSQL settings from a URI or from "key=value" pairs; other keys go to the options.
void configurePostgres(QSqlDatabase& db, const QString& location) {
    QStringList options;
    if (location.contains(QLatin1String("://"))) {
        const QUrl url(location);
        db.setHostName(url.host());
        // QUrl gives -1 when the URI names no port; the driver's default then stays in force.
        if (url.port() > 0)
            db.setPort(url.port());
        // The path starts with a slash that is not part of the database name: "/evol" becomes
        // "evol".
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
    // A server that does not answer is given up after a while instead of freezing the screen.
    if (!std::any_of(options.begin(), options.end(),
                     [](const QString& o) { return o.startsWith(QLatin1String("connect_timeout=")); }))
        options.append(QStringLiteral("connect_timeout=5"));
    // Qt expects connection options separated by semicolons, unlike the spaces of libpq's own
    // form.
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
    // Frees the connection name before it is registered again, and clears m_lost for the new
    // attempt.
    Close();
    const bool postgres = evolcusto::db::isPostgresLocation(location.toStdString());
    // Kept before the attempt is made, so Reopen can retry a location whose opening failed.
    m_location = location;
    m_postgres = postgres;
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
        // Taken from the handle while it is still valid; the next step lets go of it.
        const QString where =
            postgres ? QStringLiteral("PostgreSQL %1/%2").arg(db.hostName(), db.databaseName()) : location;
        // The handle must be released before removeDatabase, which otherwise warns that the
        // connection is still in use. Removing the failed connection makes IsOpen() false and
        // leaves the name free for the next Open.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw Exception(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(where, reason));
    }
}

// Only a missing read permission is reworded; other errors keep the driver's text. For "permission
// denied for table operador" the message names OPERADOR along with the role the server reports for
// this connection.
QString TDtmDBGeral::ErrorText(const QSqlError& error) const {
    constexpr const char* kInsufficientPrivilege = "42501";
    if (error.nativeErrorCode() != QLatin1String(kInsufficientPrivilege))
        return error.text().trimmed();
    // "permission denied for table operador" (or the server's own language: "tabela", "relação").
    static const QRegularExpression table(
        QStringLiteral(R"re((?:table|tabela|relation|relação|relación)\s+"?([A-Za-z0-9_.]+)"?)re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = table.match(error.databaseText());
    const QString name = match.hasMatch() ? match.captured(1).toUpper() : QStringLiteral("(não informada)");
    QString role;
    // Checked first because Database() throws on a closed connection, and building an error text
    // should not raise another error. If the query fails too, the role falls back to a
    // placeholder.
    if (IsOpen()) {
        QSqlQuery who(Database());
        if (who.exec(QStringLiteral("SELECT current_user")) && who.next())
            role = who.value(0).toString();
    }
    if (role.isEmpty())
        role = QStringLiteral("(desconhecido)");
    // Both values go in through one arg call, so the role fills both places of %1 and a percent
    // sign inside it is not taken for a placeholder.
    return QStringLiteral("O usuário %1 do banco de dados não tem permissão para ler a tabela %2. Peça ao "
                          "administrador que dê a este usuário o papel de consulta das estações "
                          "(evolcusto-db role desktop %1 ...).")
        .arg(role, name);
}

void TDtmDBGeral::Close() {
    m_lost = false;
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        // The false argument keeps Qt from opening a closed connection merely to hand it over. The
        // block ends the handle's life before removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool TDtmDBGeral::IsOpen() const {
    // Reports the driver's local state without asking the server, so a dropped connection may
    // still count as open; Answers() makes a real round trip to find out.
    return QSqlDatabase::contains(m_connectionName) &&
           QSqlDatabase::database(m_connectionName, false).isOpen();
}

bool TDtmDBGeral::Answers() const {
    if (!IsOpen())
        return false;
    QSqlQuery probe(QSqlDatabase::database(m_connectionName, false));
    return probe.exec(QStringLiteral("SELECT 1"));
}

void TDtmDBGeral::Reopen() {
    const QString location = m_location;
    try {
        Open(location);
    } catch (const Exception& e) {
        // Must be set after Open has failed, since Open begins with Close, which clears the flag.
        // It then stays set until the next Close or Open.
        m_lost = true;
        throw Exception(QStringLiteral("O banco de dados está indisponível no momento: a conexão caiu e não "
                                       "pôde ser refeita (%1). Tente de novo em alguns instantes; se "
                                       "persistir, avise o suporte.")
                            .arg(e.Message()));
    }
}

QSqlDatabase TDtmDBGeral::Database() const {
    if (!IsOpen())
        throw Exception(QStringLiteral("O banco de dados não está aberto. Entre no sistema novamente."));
    // The handle shares the registered connection rather than opening another one.
    return QSqlDatabase::database(m_connectionName, false);
}

TDtmDBGeral& dtmDBGeral() {
    // Left to the process's end, as the application object is: queries may still close against it.
    static auto* module = new TDtmDBGeral();
    return *module;
}

} // namespace evolcusto::host
