/*
 * Turns the command line, or the connection dialog's fields, into a HostOptions that can open a
 * session, or into a Portuguese error text. Both routes end in completeOptions, so a typed address
 * and one given as an argument meet the same rules. Until then the server travels as a separate
 * string beside the HostOptions being filled. On the command-line route the order is read, stop at
 * help, fill from the remembered login, then check, so remembered values are checked like given
 * ones. fieldsOf goes the other way and rebuilds the address text.
 */
#include "hostapp/HostOptions.h"

namespace evolcusto::hostapp {

namespace {

// Options that take a value, in the order the usage text lists them.
struct ValueOption {
    const char* name;
    // Null when the value has no single member to land in; readArguments then puts it in its
    // server string.
    QString HostOptions::*field;
};

const ValueOption kValueOptions[] = {
    {"--server", nullptr}, // split into scheme, host and port below
    {"--server-ca", &HostOptions::serverCa},
    {"--operator", &HostOptions::operatorName},
    {"--password-file", &HostOptions::passwordFile},
    {"--database", &HostOptions::database},
    {"--script", &HostOptions::script},
};

} // namespace

// host and port are written only once the whole text is accepted, so a refused address leaves the
// caller's values as they were.
bool splitServerAddress(const QString& address, QString& host, int& port) {
    // The last colon divides, because an IPv6 host has colons of its own: "[::1]:8080" splits at
    // index 5 into "[::1]" and 8080, and the host becomes "::1" without its brackets.
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    // Refuses a text without a colon (-1), one with nothing before it (":8080") and one with
    // nothing after it ("host:").
    if (colon <= 0 || colon == address.size() - 1)
        return false;
    QString h = address.left(colon);
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']')))
        h = h.mid(1, h.size() - 2);
    else if (h.contains(QLatin1Char(':')))
        return false; // an IPv6 address needs brackets, or the port is ambiguous
    bool ok = false;
    const int p = address.mid(colon + 1).toInt(&ok);
    // The host is tested again because "[]:8080" passes the first check and is empty once its
    // brackets are gone.
    if (!ok || p < 1 || p > 65535 || h.isEmpty())
        return false;
    host = h;
    port = p;
    return true;
}

namespace {

const ValueOption* findValueOption(const QString& name) {
    for (const ValueOption& opt : kValueOptions)
        if (name == QLatin1String(opt.name))
            return &opt;
    return nullptr;
}

// Reads the "--name value" and "--name=value" pairs into o (the server's text into server) and stops at
// --help with o.help set. Answers the error text when an option is unknown or has no value.
std::optional<QString> readArguments(const QStringList& args, HostOptions& o, QString& server) {
    // A repeated option overwrites the earlier value, so the last one wins.
    for (qsizetype i = 1; i < args.size(); ++i) {
        QString arg = args[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            o.help = true;
            return std::nullopt;
        }
        // Unset means no "=" was seen and the next argument is the value. "--script=" sets it to
        // an empty text instead, so the next argument is not consumed and the option is refused as
        // having no value.
        std::optional<QString> value;
        // Only the first "=" splits, so a value may hold more of them: "--database=host=db
        // dbname=c" gives the name "--database" and the value "host=db dbname=c".
        if (const qsizetype eq = arg.indexOf(QLatin1Char('='));
            arg.startsWith(QLatin1String("--")) && eq > 0) {
            value = arg.mid(eq + 1);
            arg = arg.left(eq);
        }
        const ValueOption* known = findValueOption(arg);
        if (!known)
            return QStringLiteral("Opção desconhecida: %1. Use --help para ver as opções.").arg(arg);
        if (!value && i + 1 < args.size())
            value = args[++i];
        if (!value || value->isEmpty())
            return QStringLiteral("A opção %1 precisa de um valor.").arg(arg);
        if (known->field)
            o.*(known->field) = *value;
        else
            server = *value;
    }
    return std::nullopt;
}

// An interactive run takes what its command line leaves out from the remembered login; a batch run uses
// only its command line.
void fillFromRemembered(HostOptions& o, QString& server, const RememberedLogin& remembered) {
    if (o.batch())
        return;
    // The remembered CA file comes along only with the remembered server. Paired with a server
    // from the command line it could belong to another host, or make completeOptions refuse a
    // plain address.
    if (server.isEmpty()) {
        server = remembered.server;
        if (o.serverCa.isEmpty())
            o.serverCa = remembered.serverCa;
    }
    if (o.database.isEmpty())
        o.database = remembered.database;
    if (o.operatorName.isEmpty())
        o.operatorName = remembered.operatorName;
}

// Checks the options read together and splits the server's text into scheme, host and port. Answers the
// error text when they do not make a session.
std::optional<QString> completeOptions(HostOptions& o, QString server) {
    // server is a copy, so cutting the scheme off below leaves the caller's text whole.
    if (server.isEmpty())
        return QStringLiteral("Informe o servidor de custos com --server HOST:PORTA (ou em "
                              "/etc/xdg/evolcusto/evolcusto-host.conf).");
    if (server.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        o.serverTls = true;
        server = server.mid(8);
    } else if (server.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        server = server.mid(7);
    }
    // Has to come after the scheme is read, since serverTls is set only there.
    if (!o.serverCa.isEmpty() && !o.serverTls)
        return QStringLiteral("--server-ca só vale com --server https://HOST:PORTA.");
    if (!splitServerAddress(server, o.serverHost, o.serverPort))
        return QStringLiteral(
                   "Endereço do servidor inválido: \"%1\". Use HOST:PORTA, por exemplo 127.0.0.1:8080.")
            .arg(server);
    if (o.database.isEmpty())
        return QStringLiteral(
            "Informe o banco de dados com --database (arquivo SQLite ou conexão PostgreSQL).");
    // An interactive run may lack these and ask for them; a batch run shows no dialog, so they
    // must be present from the start.
    if (o.batch() && !o.credentialsGiven())
        return QStringLiteral("No modo --script informe --operator e --password-file.");
    return std::nullopt;
}

} // namespace

ParsedOptions parseHostOptions(const QStringList& args, const RememberedLogin& remembered) {
    HostOptions o;
    QString server;
    if (std::optional<QString> error = readArguments(args, o, server))
        return {std::nullopt, *error, std::nullopt};
    // Help is answered before anything is filled in or checked, so it works without a server or
    // database.
    if (o.help)
        return {o, {}, std::nullopt};
    fillFromRemembered(o, server, remembered);
    if (std::optional<QString> error = completeOptions(o, server)) {
        ParsedOptions failed{std::nullopt, *error, std::nullopt};
        if (!o.batch())
            failed.incomplete = ConnectionFields{server, o.serverCa, o.database, o.operatorName};
        return failed;
    }
    return {o, {}, std::nullopt};
}

ParsedOptions optionsFromFields(const ConnectionFields& fields) {
    const auto refused = [](const QString& text) { return ParsedOptions{std::nullopt, text, std::nullopt}; };
    // The checks up to the operator's repeat some of completeOptions' in words that fit the
    // dialog, as its own messages name command-line options. After them only a malformed address
    // can still fail there.
    const QString server = fields.server.trimmed();
    if (server.isEmpty())
        return refused(QStringLiteral("Informe o endereço do servidor de custos, por exemplo 127.0.0.1:51400 "
                                      "ou https://custos.exemplo.com.br:51400."));
    if (!fields.serverCa.trimmed().isEmpty() && !server.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return refused(QStringLiteral("O certificado da CA só vale para um servidor https://."));
    if (fields.database.trimmed().isEmpty())
        return refused(QStringLiteral("Informe o banco de dados: o arquivo SQLite ou a conexão PostgreSQL "
                                      "(\"host=... dbname=... user=...\")."));
    if (fields.operatorName.trimmed().isEmpty())
        return refused(QStringLiteral("Informe o operador."));
    // script stays empty, so batch() is false and completeOptions does not ask for a password
    // file.
    HostOptions o;
    o.serverCa = fields.serverCa.trimmed();
    o.database = fields.database.trimmed();
    o.operatorName = fields.operatorName.trimmed();
    if (std::optional<QString> error = completeOptions(o, server))
        return refused(*error);
    return {o, {}, std::nullopt};
}

ConnectionFields fieldsOf(const HostOptions& o) {
    const bool v6 = o.serverHost.contains(QLatin1Char(':'));
    const QString address =
        o.serverHost.isEmpty()
            ? QString()
            : QStringLiteral("%1%2:%3")
                  .arg(o.serverTls ? QStringLiteral("https://") : QString(),
                       v6 ? QLatin1Char('[') + o.serverHost + QLatin1Char(']') : o.serverHost)
                  .arg(o.serverPort);
    return {address, o.serverCa, o.database, o.operatorName};
}

QString hostUsage() {
    return QStringLiteral(
        "Uso: evolcusto-host [--server [https://]HOST:PORTA] [--database BANCO]\n"
        "                    [--operator OPERADOR --password-file ARQUIVO] [--server-ca CA.pem]\n"
        "                    [--script PASSOS.json]\n"
        "  --server         endereço do servidor de custos; https:// para conexão segura\n"
        "  --server-ca      certificado PEM da CA do servidor, quando não é uma CA do sistema\n"
        "  --database       arquivo SQLite (existente) ou conexão PostgreSQL (\"host=... dbname=...\")\n"
        "  --operator       operador; sem ele a tela de acesso pergunta\n"
        "  --password-file  arquivo cuja primeira linha é a senha do operador\n"
        "  --script         executa os passos do arquivo (modo em lote) e sai\n"
        "Sem --server e --database valem os do último acesso bem-sucedido (com o último operador,\n"
        "nunca a senha), guardados em ~/.config/evolcusto/evolcusto-host.conf. Sem eles, ou quando o\n"
        "servidor ou o banco recusam o acesso, a tela de conexão pergunta (nunca no modo --script).\n");
}

} // namespace evolcusto::hostapp
