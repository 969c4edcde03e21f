#include "db/PostgresDatabase.h"

#include "db/Placeholders.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>
#include <memory>

namespace evolcusto::db {

namespace {

// Type OIDs from PostgreSQL's catalogue (pg_type.dat); stable across versions.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700;

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, ResultDeleter>;

std::string trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

PgResult check(pg_conn* conn, PGresult* raw) {
    PgResult result(raw);
    if (!result)
        throw Error("PostgreSQL: " + trimmed(PQerrorMessage(conn)));
    auto status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw Error("PostgreSQL: " + trimmed(PQresultErrorMessage(result.get())));
    return result;
}

// Text forms of the parameters; doubles in their shortest exact form so NUMERIC stores what was meant.
struct TextParams {
    explicit TextParams(const Params& params) {
        texts.reserve(params.size());
        for (const Value& v : params) {
            switch (v.index()) {
            case 0:
                texts.emplace_back();
                break;
            case 1:
                texts.push_back(std::get<std::string>(v));
                break;
            case 2: {
                char buf[64];
                auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::get<double>(v));
                texts.emplace_back(buf, end);
                break;
            }
            default:
                texts.push_back(std::to_string(std::get<std::int64_t>(v)));
                break;
            }
        }
        for (std::size_t i = 0; i < params.size(); ++i)
            pointers.push_back(params[i].index() == 0 ? nullptr : texts[i].c_str());
    }
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
};

Value cellValue(PGresult* r, int row, int col) {
    if (PQgetisnull(r, row, col))
        return std::monostate{};
    const char* text = PQgetvalue(r, row, col);
    switch (PQftype(r, col)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return static_cast<std::int64_t>(std::strtoll(text, nullptr, 10));
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return std::strtod(text, nullptr);
    case kBool:
        return static_cast<std::int64_t>(text[0] == 't' ? 1 : 0);
    default:
        return std::string(text, static_cast<std::size_t>(PQgetlength(r, row, col)));
    }
}

Result readResult(PGresult* r) {
    Result result;
    const int cols = PQnfields(r);
    const int rows = PQntuples(r);
    for (int c = 0; c < cols; ++c)
        result.columns.emplace_back(PQfname(r, c));
    result.rows.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        Row row;
        row.reserve(static_cast<std::size_t>(cols));
        for (int c = 0; c < cols; ++c)
            row.push_back(cellValue(r, i, c));
        result.rows.push_back(std::move(row));
    }
    return result;
}

std::int64_t changedRows(PGresult* r) {
    const char* n = PQcmdTuples(r);
    return n && *n ? std::strtoll(n, nullptr, 10) : 0;
}

void checkCount(int expected, const Params& params) {
    if (static_cast<int>(params.size()) != expected)
        throw Error("PostgreSQL: o comando espera " + std::to_string(expected) + " parâmetros, recebeu " +
                    std::to_string(params.size()));
}

class PostgresStatement final : public Statement {
public:
    PostgresStatement(pg_conn* conn, std::string name, int parameters)
        : m_conn(conn), m_name(std::move(name)), m_parameters(parameters) {}
    ~PostgresStatement() override {
        // Best effort: a broken connection takes its statements with it.
        PQclear(PQexec(m_conn, ("DEALLOCATE " + m_name).c_str()));
    }
    std::int64_t run(const Params& params) override { return changedRows(exec(params).get()); }
    Result query(const Params& params) override { return readResult(exec(params).get()); }

private:
    PgResult exec(const Params& params) {
        checkCount(m_parameters, params);
        TextParams text(params);
        return check(m_conn, PQexecPrepared(m_conn, m_name.c_str(), m_parameters, text.pointers.data(),
                                            nullptr, nullptr, 0));
    }
    pg_conn* m_conn;
    std::string m_name;
    int m_parameters;
};

constexpr std::size_t kMaxCachedStatements = 128;

} // namespace

PostgresDatabase::PostgresDatabase(const std::string& conninfo) {
    m_conn = PQconnectdb(conninfo.c_str());
    if (!m_conn)
        throw Error("PostgreSQL: sem memória para a conexão");
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // libpq's message names host and port but never the password.
        std::string message = trimmed(PQerrorMessage(m_conn));
        PQfinish(m_conn);
        m_conn = nullptr;
        throw Error("não foi possível conectar ao PostgreSQL: " + message);
    }
    try {
        // Dates as YYYY-MM-DD and no notices on stderr; the client encoding matches our UTF-8 texts.
        executeScript("SET DateStyle = 'ISO, YMD'; SET client_min_messages = warning; "
                      "SET client_encoding = 'UTF8'");
    } catch (...) {
        PQfinish(m_conn);
        m_conn = nullptr;
        throw;
    }
}

PostgresDatabase::~PostgresDatabase() {
    m_cache.clear(); // statements go before their connection
    PQfinish(m_conn);
}

Statement& PostgresDatabase::cached(std::string_view sql) {
    if (const auto found = m_cache.find(sql); found != m_cache.end())
        return *found->second;
    if (m_cache.size() >= kMaxCachedStatements)
        m_cache.clear();
    auto statement = prepare(sql);
    return *m_cache.emplace(std::string(sql), std::move(statement)).first->second;
}

std::int64_t PostgresDatabase::execute(std::string_view sql, const Params& params) {
    return cached(sql).run(params);
}

Result PostgresDatabase::query(std::string_view sql, const Params& params) {
    return cached(sql).query(params);
}

std::unique_ptr<Statement> PostgresDatabase::prepare(std::string_view sql) {
    auto rewritten = rewritePlaceholders(sql);
    std::string name = "evolcusto_s" + std::to_string(++m_statements);
    check(m_conn, PQprepare(m_conn, name.c_str(), rewritten.text.c_str(), rewritten.parameters, nullptr));
    return std::make_unique<PostgresStatement>(m_conn, std::move(name), rewritten.parameters);
}

void PostgresDatabase::executeScript(std::string_view sql) {
    check(m_conn, PQexec(m_conn, std::string(sql).c_str()));
}

void PostgresDatabase::begin() {
    executeScript("BEGIN");
}
// PostgreSQL answers COMMIT of a failed transaction with a successful ROLLBACK; say so instead.
void PostgresDatabase::commit() {
    if (PQtransactionStatus(m_conn) == PQTRANS_INERROR) {
        rollback();
        throw Error("PostgreSQL: transação desfeita porque um comando falhou dentro dela");
    }
    executeScript("COMMIT");
}
void PostgresDatabase::rollback() {
    executeScript("ROLLBACK");
}

} // namespace evolcusto::db
