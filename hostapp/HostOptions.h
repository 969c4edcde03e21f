#pragma once
// The host application's command line. parseHostOptions() never exits or prints: it returns the options or
// the reason they cannot be used, in Portuguese, so main() decides how to report it.

#include <QString>
#include <QStringList>
#include <optional>

namespace evolcusto::hostapp {

struct HostOptions {
    QString serverHost; // from --server [http://|https://]HOST:PORT
    int serverPort = 0;
    bool serverTls = false; // --server https://...: the certificate is checked, never accepted unverified
    QString serverCa;       // --server-ca: PEM file of the CA that signed it, when not a system CA
    QString operatorName;   // --operator; empty: ask in the login dialog
    QString passwordFile;   // --password-file; empty: ask in the login dialog
    QString database;       // --database: an SQLite path or a PostgreSQL connection string
    QString script;         // --script: run this batch file instead of the interactive session
    bool help = false;

    bool batch() const { return !script.isEmpty(); }
    // Both the operator and the password come from the command line, so no login dialog is shown.
    bool credentialsGiven() const { return !operatorName.isEmpty() && !passwordFile.isEmpty(); }
};

// What the connection dialog shows and edits: the session's values as the command line takes them.
struct ConnectionFields {
    QString server;   // [https://]HOST:PORT
    QString serverCa; // PEM file, https only
    QString database;
    QString operatorName;
};

struct ParsedOptions {
    std::optional<HostOptions> options;
    QString error; // set when options is empty
    // An interactive run whose command line is sound but does not make a session (no server or database
    // given nor remembered, an address that is none): what it holds, for the connection dialog to
    // complete; error says what is missing. A bad command line or a batch run never sets it.
    std::optional<ConnectionFields> incomplete;
};

// What an interactive run falls back on when the command line leaves it out (see HostSettings.h).
struct RememberedLogin {
    QString server;   // as --server takes it: [https://]HOST:PORT
    QString serverCa; // as --server-ca, used only with the remembered server
    QString database; // as --database
    QString operatorName;
};

// args as QCoreApplication::arguments() gives them (program name first). A batch run (--script) uses only
// its command line; an interactive one takes what it lacks from `remembered`.
ParsedOptions parseHostOptions(const QStringList& args, const RememberedLogin& remembered = {});

// The options of an interactive session from the connection dialog's fields; error in the dialog's words
// when they do not make one.
ParsedOptions optionsFromFields(const ConnectionFields& fields);

// The fields that give these options back (the server's address as --server takes it).
ConnectionFields fieldsOf(const HostOptions& options);

// "HOST:PORT" or "[IPv6]:PORT"; false when it is not one.
bool splitServerAddress(const QString& address, QString& host, int& port);

QString hostUsage();

} // namespace evolcusto::hostapp
