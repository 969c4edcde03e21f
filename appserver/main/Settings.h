#pragma once
// The server's settings: `key = value` lines from --config FILE (`#` starts a comment), then the command
// line on top (`--key value` or `--key=value`; `-` and `_` are the same in keys). Unknown keys, repeated
// keys in one file, and bad values are errors (SettingsError) naming the key and what to do.
//
//   evolcusto-server --database DB [--listen 127.0.0.1:PORT] [--config FILE] [--session-seconds N] ...
//   evolcusto-server --check-config [--config FILE] [...]   (see ConfigCheck.h)
//
// TLS: `tls_cert_file` (PEM certificate, chain after it) and `tls_key_file` (PEM private key without a
// password) go together; with them the port speaks HTTPS only, TLS 1.2 or later. One without the other is
// a SettingsError; files that cannot be read, are not PEM, or do not match are refused at start (exit 2).

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace evolcusto::appserver::main {

struct SettingsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One network thread per core of this machine, between 2 and 8.
std::size_t defaultIoThreads();

struct Settings {
    std::string database;                 // SQLite file or PostgreSQL connection string
    std::string listenHost = "127.0.0.1"; // loopback unless told otherwise
    unsigned short listenPort = 51400;    // 0: any free port
    std::string tokenKeyFile;             // required: there is no built-in key
    std::string tlsCertFile;              // both empty: plain HTTP
    std::string tlsKeyFile;
    std::chrono::seconds sessionLifetime{12 * 3600};
    std::size_t maxBodyBytes = std::size_t{16} * 1024 * 1024;
    std::chrono::seconds readTimeout{30};
    std::chrono::seconds writeTimeout{30};
    // How long one call may take at the database, waits for locks held elsewhere included; past it the call
    // answers "banco ocupado" (1008). Well inside the client's own wait for an answer (60 s).
    std::chrono::seconds callTimeout{10};
    // Network threads also run the quick reads they read (each one at a time, with its own database
    // connection); the workers take writes, the longer reads, batches and Logins. Quick-read throughput
    // grows with the network threads up to the server's cores, so there is one per core, at least two (a
    // quick read then runs where it was read) and at most eight (each holds a database connection).
    std::size_t ioThreads = defaultIoThreads();
    std::size_t workerThreads = 4;
    // Bounds on what callers may ask (see docs/security.md).
    std::size_t maxRangeDays = 3653;                // longest date range of one call: ten years
    std::size_t maxAnswerBytes = std::size_t{32} * 1024 * 1024;  // largest answer body
    std::size_t maxBatchCalls = 100;                // calls in one batch
    std::size_t maxLoginsPerRequest = 1;            // Login calls in one request (each is a slow hash check)
    std::size_t maxConnections = 512;               // open client connections; more wait to be accepted
    unsigned loginFreeFailures = 5;                 // failed logins of one operator from one address before
                                                    // they are slowed
    unsigned loginFreeFailuresPerAddress = 20;      // the same, per client address
    unsigned loginFreeFailuresPerOperator = 100;    // the same, per operator over all addresses
    std::chrono::seconds loginMaxDelay{300};        // the longest wait a failed login can impose
    std::chrono::seconds sessionCleanupInterval{600}; // how often rows of ended sessions are removed
    bool help = false;
    bool checkConfig = false; // --check-config: check the settings and the database, start nothing

    bool tls() const { return !tlsCertFile.empty(); }
};

/// Reads the command line (argv without the program name) and the config file it names. Without
/// `problems` the first bad setting throws SettingsError; with it every bad setting is appended there
/// (one line each, naming the setting) and the rest are still read.
Settings parseSettings(const std::vector<std::string>& args, std::vector<std::string>* problems = nullptr);

std::string usage();

} // namespace evolcusto::appserver::main
