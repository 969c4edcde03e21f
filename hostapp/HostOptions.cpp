#include "hostapp/HostOptions.h"

namespace evolcusto::hostapp {

namespace {

// Options that take a value, in the order the usage text lists them.
struct ValueOption {
    const char* name;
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

bool splitServerAddress(const QString& address, QString& host, int& port) {
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0 || colon == address.size() - 1)
        return false;
    QString h = address.left(colon);
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']')))
        h = h.mid(1, h.size() - 2);
    else if (h.contains(QLatin1Char(':')))
        return false; // an IPv6 address needs brackets, or the port is ambiguous
    bool ok = false;
    const int p = address.mid(colon + 1).toInt(&ok);
    if (!ok || p < 1 || p > 65535 || h.isEmpty())
        return false;
    host = h;
    port = p;
    return true;
}

ParsedOptions parseHostOptions(const QStringList& args) {
    HostOptions o;
    QString server;
    for (qsizetype i = 1; i < args.size(); ++i) {
        QString arg = args[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            o.help = true;
            return {o, {}};
        }
        QString value;
        bool inlineValue = false;
        if (const qsizetype eq = arg.indexOf(QLatin1Char('='));
            arg.startsWith(QLatin1String("--")) && eq > 0) {
            value = arg.mid(eq + 1);
            arg = arg.left(eq);
            inlineValue = true;
        }
        const ValueOption* known = nullptr;
        for (const ValueOption& opt : kValueOptions)
            if (arg == QLatin1String(opt.name))
                known = &opt;
        if (!known)
            return {std::nullopt,
                    QStringLiteral("Opção desconhecida: %1. Use --help para ver as opções.").arg(arg)};
        if (!inlineValue) {
            if (i + 1 >= args.size())
                return {std::nullopt, QStringLiteral("A opção %1 precisa de um valor.").arg(arg)};
            value = args[++i];
        }
        if (value.isEmpty())
            return {std::nullopt, QStringLiteral("A opção %1 precisa de um valor.").arg(arg)};
        if (known->field)
            o.*(known->field) = value;
        else
            server = value;
    }
    if (server.isEmpty())
        return {std::nullopt, QStringLiteral("Informe o servidor de custos com --server HOST:PORTA.")};
    if (server.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        o.serverTls = true;
        server = server.mid(8);
    } else if (server.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        server = server.mid(7);
    }
    if (!o.serverCa.isEmpty() && !o.serverTls)
        return {std::nullopt, QStringLiteral("--server-ca só vale com --server https://HOST:PORTA.")};
    if (!splitServerAddress(server, o.serverHost, o.serverPort))
        return {std::nullopt,
                QStringLiteral(
                    "Endereço do servidor inválido: \"%1\". Use HOST:PORTA, por exemplo 127.0.0.1:8080.")
                    .arg(server)};
    if (o.database.isEmpty())
        return {std::nullopt, QStringLiteral("Informe o banco de dados com --database (arquivo SQLite ou "
                                             "conexão PostgreSQL).")};
    if (o.batch() && !o.credentialsGiven())
        return {std::nullopt, QStringLiteral("No modo --script informe --operator e --password-file.")};
    return {o, {}};
}

QString hostUsage() {
    return QStringLiteral(
        "Uso: evolcusto-host --server [https://]HOST:PORTA --database BANCO\n"
        "                    [--operator OPERADOR --password-file ARQUIVO] [--server-ca CA.pem]\n"
        "                    [--script PASSOS.json]\n"
        "  --server         endereço do servidor de custos; https:// para conexão segura\n"
        "  --server-ca      certificado PEM da CA do servidor, quando não é uma CA do sistema\n"
        "  --database       arquivo SQLite (existente) ou conexão PostgreSQL (\"host=... dbname=...\")\n"
        "  --operator       operador; sem ele a tela de acesso pergunta\n"
        "  --password-file  arquivo cuja primeira linha é a senha do operador\n"
        "  --script         executa os passos do arquivo (modo em lote) e sai\n");
}

} // namespace evolcusto::hostapp
