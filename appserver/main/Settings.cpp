/*
 * Builds the server's Settings from the command line and an optional file of "key = value" lines.
 * parseSettings first sorts the arguments, then applies the file, then the remaining options, so
 * the command line overrides the file, and last checks what must be present. Both sources go
 * through apply, which finds the key in one table of setters; the numeric ones check the range
 * before storing. Failures are SettingsError: thrown at the first one or, when the caller passes a
 * list, mostly kept there while the reading goes on.
 */
#include "appserver/main/Settings.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>

namespace evolcusto::appserver::main {

std::size_t defaultIoThreads() {
    // hardware_concurrency() returns 0 when the count is unknown, which becomes 2 here; 4 stays 4
    // and 16 becomes 8.
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8);
}

namespace {

std::string trim(const std::string& s) {
    // The carriage return is in the set so that files with CRLF line ends read like any other. A
    // blank text gives an empty string, by which readConfigFile knows the line to skip.
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::string normalKey(std::string k) {
    // Gives both spellings one form, so io-threads and io_threads are the same key in the table
    // lookup and when looking for repeats. Case is not folded.
    for (char& c : k)
        if (c == '-')
            c = '_';
    return k;
}

std::uint64_t number(const std::string& key, const std::string& value, std::uint64_t min, std::uint64_t max) {
    std::uint64_t n = 0;
    const auto* end = value.data() + value.size();
    auto [p, ec] = std::from_chars(value.data(), end, n);
    // from_chars accepts no leading space or sign and reports overflow in ec. The p != end test
    // refuses trailing text: "30s" fails although 30 was read. Both bounds are inclusive.
    if (ec != std::errc() || p != end || value.empty() || n < min || n > max)
        throw SettingsError("configuração inválida: " + key + " = \"" + value + "\" (use um inteiro de " +
                            std::to_string(min) + " a " + std::to_string(max) + ")");
    return n;
}

void parseListen(Settings& s, const std::string& value) {
    // The last colon separates the port, as an IPv6 address has colons of its own: [::1]:51400
    // gives port 51400 and host [::1], stored as ::1. Whether the host is a real address is not
    // checked here; checkListen does that.
    const auto colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0)
        throw SettingsError("configuração inválida: listen = \"" + value +
                            "\" (use ENDEREÇO:PORTA, ex. 127.0.0.1:51400)");
    std::string host = value.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    s.listenHost = host;
    // The range makes the narrowing cast lossless; 0 is accepted. The host is already stored, so
    // when problems are collected a bad port still leaves the new host to be checked.
    s.listenPort = static_cast<unsigned short>(number("listen (porta)", value.substr(colon + 1), 0, 65535));
}

using Setter = std::function<void(Settings&, const std::string&)>;

// One row per setting, keyed in the underscore form normalKey produces, built on the first call
// and shared afterwards. A new setting needs a row here and a mention in usage().
const std::map<std::string, Setter>& setters() {
    static const std::map<std::string, Setter> table = {
        {"database", [](Settings& s, const std::string& v) { s.database = v; }},
        {"listen", parseListen},
        {"token_key_file", [](Settings& s, const std::string& v) { s.tokenKeyFile = v; }},
        {"tls_cert_file", [](Settings& s, const std::string& v) { s.tlsCertFile = v; }},
        {"tls_key_file", [](Settings& s, const std::string& v) { s.tlsKeyFile = v; }},
        {"session_seconds",
         [](Settings& s, const std::string& v) {
             // The upper bound is 366 days, or 31,622,400 seconds.
             s.sessionLifetime = std::chrono::seconds(number("session_seconds", v, 1, 366ull * 24 * 3600));
         }},
        {"max_body_bytes",
         [](Settings& s, const std::string& v) {
             s.maxBodyBytes = number("max_body_bytes", v, 1024, 1ull << 31);
         }},
        {"read_timeout_seconds",
         [](Settings& s, const std::string& v) {
             s.readTimeout = std::chrono::seconds(number("read_timeout_seconds", v, 1, 3600));
         }},
        {"write_timeout_seconds",
         [](Settings& s, const std::string& v) {
             s.writeTimeout = std::chrono::seconds(number("write_timeout_seconds", v, 1, 3600));
         }},
        {"call_timeout_seconds",
         [](Settings& s, const std::string& v) {
             s.callTimeout = std::chrono::seconds(number("call_timeout_seconds", v, 1, 3600));
         }},
        {"io_threads",
         [](Settings& s, const std::string& v) { s.ioThreads = number("io_threads", v, 1, 256); }},
        {"worker_threads",
         [](Settings& s, const std::string& v) { s.workerThreads = number("worker_threads", v, 1, 256); }},
        {"max_range_days",
         [](Settings& s, const std::string& v) { s.maxRangeDays = number("max_range_days", v, 1, 36600); }},
        {"max_answer_bytes",
         [](Settings& s, const std::string& v) {
             s.maxAnswerBytes = number("max_answer_bytes", v, 64ull * 1024, 1ull << 31);
         }},
        {"max_batch_calls",
         [](Settings& s, const std::string& v) { s.maxBatchCalls = number("max_batch_calls", v, 1, 100000); }},
        {"max_logins_per_request",
         [](Settings& s, const std::string& v) {
             s.maxLoginsPerRequest = number("max_logins_per_request", v, 1, 100);
         }},
        {"max_connections",
         [](Settings& s, const std::string& v) { s.maxConnections = number("max_connections", v, 1, 1000000); }},
        {"login_free_failures",
         [](Settings& s, const std::string& v) {
             // The bounds keep the number well inside an unsigned, so the cast loses nothing; the
             // same holds for the two failure counts that follow.
             s.loginFreeFailures = static_cast<unsigned>(number("login_free_failures", v, 1, 1000));
         }},
        {"login_free_failures_per_address",
         [](Settings& s, const std::string& v) {
             s.loginFreeFailuresPerAddress =
                 static_cast<unsigned>(number("login_free_failures_per_address", v, 1, 100000));
         }},
        {"login_free_failures_per_operator",
         [](Settings& s, const std::string& v) {
             s.loginFreeFailuresPerOperator =
                 static_cast<unsigned>(number("login_free_failures_per_operator", v, 1, 1000000));
         }},
        {"login_max_delay_seconds",
         [](Settings& s, const std::string& v) {
             s.loginMaxDelay = std::chrono::seconds(number("login_max_delay_seconds", v, 1, 86400));
         }},
        {"session_cleanup_seconds",
         [](Settings& s, const std::string& v) {
             s.sessionCleanupInterval = std::chrono::seconds(number("session_cleanup_seconds", v, 1, 86400));
         }},
    };
    return table;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): key and value as split from one line
void apply(Settings& s, const std::string& rawKey, const std::string& value, const std::string& where) {
    const std::string key = normalKey(rawKey);
    auto it = setters().find(key);
    // parseSettings takes config out of the options itself, so it only gets here from a file: one
    // configuration file cannot name another.
    if (it == setters().end() || key == "config")
        throw SettingsError(where + ": configuração desconhecida \"" + rawKey + "\"");
    // An empty database is let through and stored, so that the final check in parseSettings
    // reports it as missing. Any other setting given empty is refused here, with the place it came
    // from.
    if (value.empty() && key != "database")
        throw SettingsError(where + ": configuração " + key + " sem valor");
    it->second(s, value);
}

// Runs one step of the reading; a SettingsError is thrown on, or kept in `problems` when collecting.
template <class Step> void attempt(std::vector<std::string>* problems, Step&& step) {
    // Without a list the exception leaves through here and ends the whole reading. With one, only
    // SettingsError is kept and other exceptions still pass. A step is abandoned at the point
    // where it threw, so work that must go on despite an error needs an attempt of its own.
    if (!problems)
        return step();
    try {
        step();
    } catch (const SettingsError& e) {
        problems->push_back(e.what());
    }
}

void readConfigFile(Settings& s, const std::string& path, std::vector<std::string>* problems) {
    std::ifstream in(path);
    if (!in)
        throw SettingsError("não foi possível ler o arquivo de configuração " + path);
    std::string line;
    std::set<std::string> seen;
    const auto repeated = [](const std::string& where, const std::string& key) {
        return SettingsError(where + ": configuração " + key + " repetida");
    };
    for (int n = 1; std::getline(in, line); ++n) {
        // A # starts a comment anywhere in the line, even inside a value, so a value containing
        // one can only be given on the command line.
        const auto hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        line = trim(line);
        if (line.empty())
            continue;
        const std::string where = path + ":" + std::to_string(n);
        // Each line is a separate attempt, so a bad one is noted and the next still read. The
        // outer attempt in parseSettings is left with the file that cannot be opened.
        attempt(problems, [&] {
            // Only the first = splits, so a connection string keeps its own: "database = host=db
            // dbname=custos" stores "host=db dbname=custos".
            const auto eq = line.find('=');
            if (eq == std::string::npos)
                throw SettingsError(where + ": linha sem \"chave = valor\"");
            const std::string key = normalKey(trim(line.substr(0, eq)));
            // The key is recorded before its value is applied, so one whose first value was
            // refused still counts as seen. The set covers this file only; an option may repeat a
            // key of the file.
            if (!seen.insert(key).second)
                throw repeated(where, key);
            apply(s, key, trim(line.substr(eq + 1)), where);
        });
    }
}

// The settings that must be there, whatever their source.
void requireKeyAndTls(const Settings& s) {
    if (s.tokenKeyFile.empty())
        throw SettingsError("falta token_key_file (arquivo com 32 bytes aleatórios, ex. 'head -c 32 "
                            "/dev/urandom > token.key'): não há chave embutida");
    if (s.tlsCertFile.empty() != s.tlsKeyFile.empty()) {
        const char* missing =
            s.tlsCertFile.empty() ? "tls_cert_file (certificado PEM)" : "tls_key_file (chave PEM)";
        throw SettingsError(std::string("tls_cert_file e tls_key_file vão juntos: falta ") + missing +
                            "; informe os dois para HTTPS ou nenhum para HTTP");
    }
}

} // namespace

Settings parseSettings(const std::vector<std::string>& args, std::vector<std::string>* problems) {
    std::vector<std::pair<std::string, std::string>> options;
    std::optional<std::string> config;
    Settings s;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Returns at once, with later arguments unread and required settings unchecked, so a
        // caller must look at help before using the rest.
        if (a == "--help" || a == "-h") {
            s.help = true;
            return s;
        }
        if (a == "--check-config") {
            s.checkConfig = true;
            continue;
        }
        // Errors in the shape of the arguments are thrown even when problems are collected, since
        // it is no longer clear which of the rest are keys and which are values.
        if (a.rfind("--", 0) != 0 || a.size() == 2)
            throw SettingsError("argumento inesperado \"" + a + "\"\n" + usage());
        std::string key = a.substr(2), value;
        // Accepts --key=value and --key value. The first = splits, so later ones stay in the
        // value; in the second form the next argument is taken as it is, even if it begins with
        // dashes.
        if (const auto eq = key.find('='); eq != std::string::npos) {
            value = key.substr(eq + 1);
            key.erase(eq);
        } else {
            if (i + 1 >= args.size())
                throw SettingsError("a opção --" + key + " precisa de um valor");
            value = args[++i];
        }
        if (normalKey(key) == "config")
            config = value;
        else
            options.emplace_back(key, value);
    }

    // The file goes first wherever --config stood, so options override it: io_threads = 4 in the
    // file and --io-threads 8 give 8. Among repeated options the last one wins, as it does for
    // --config.
    if (config)
        attempt(problems, [&] { readConfigFile(s, *config, problems); });
    for (const auto& option : options)
        attempt(problems, [&] { apply(s, option.first, option.second, "linha de comando"); });

    // Comes after both sources, since either may supply the database. The usage text is added only
    // when the error is thrown; in a collected list it would bury the other problems.
    attempt(problems, [&] {
        if (s.database.empty())
            throw SettingsError("falta database (--database: arquivo SQLite ou conexão PostgreSQL)" +
                                std::string(problems ? "" : "\n" + usage()));
    });
    attempt(problems, [&] { requireKeyAndTls(s); });
    return s;
}

// Lists the keys with dashes, which normalKey turns into the table's form. The text has no final
// line end, as it is also appended to error messages.
std::string usage() {
    return "uso: evolcusto-server [--check-config] --database BANCO [--listen 127.0.0.1:PORTA]\n"
           "       [--config ARQUIVO]\n"
           "       [--token-key-file ARQ] [--tls-cert-file CERT.pem --tls-key-file CHAVE.pem]\n"
           "       [--session-seconds N] [--max-body-bytes N]\n"
           "       [--read-timeout-seconds N] [--write-timeout-seconds N] [--call-timeout-seconds N]\n"
           "       [--io-threads N] [--worker-threads N]\n"
           "       [--max-range-days N] [--max-answer-bytes N] [--max-batch-calls N] [--max-logins-per-request N]\n"
           "       [--max-connections N] [--login-free-failures N] [--login-free-failures-per-address N]\n"
           "       [--login-free-failures-per-operator N] [--login-max-delay-seconds N]\n"
           "       [--session-cleanup-seconds N]";
}

} // namespace evolcusto::appserver::main
