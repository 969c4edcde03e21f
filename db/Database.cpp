/*
 * Holds what the SQLite and PostgreSQL backends share: choosing one from a location, default forms
 * of some calls, transactions tied to a scope, and typed reading of cells. The defaults are
 * written over query() and forEachRow(), so a backend overrides them only to do better. The cell
 * readers test the kind held in a Value and throw Error on a mismatch.
 */
#include "db/Database.h"

#include "db/PostgresDatabase.h"
#include "db/SqliteDatabase.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace evolcusto::db {

namespace {

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // Sizes are compared first because this form of std::equal reads as many characters from b as
    // a has. The casts matter since tolower() is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

const char* kindName(const Value& v) {
    // The case numbers are positions in the Value variant; reordering its types would break this
    // switch and the one in toString().
    switch (v.index()) {
    case 0:
        return "nulo";
    case 1:
        return "texto";
    case 2:
        return "real";
    default:
        return "inteiro";
    }
}

[[noreturn]] void wrongKind(const Value& v, const char* wanted) {
    detail::wrongCellKind(wanted, kindName(v));
}

} // namespace

void detail::wrongCellKind(const char* wanted, const char* got) {
    throw Error(std::string("valor do banco de dados: esperado ") + wanted + ", obtido " + got);
}

// Scans from the left, so of two columns with the same name the first is found. In a loop over
// rows, look the index up once beforehand.
std::size_t Result::column(std::string_view name) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (equalsIgnoreCase(columns[i], name))
            return i;
    throw Error("coluna inexistente no resultado: " + std::string(name));
}

bool Database::hasTable(const std::string& name) {
    std::string upper = name;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // "Itens" and "ITENS" share one entry. A negative answer is kept as well, so ask only once the
    // schema is in place.
    for (const auto& [known, present] : m_tables)
        if (known == upper)
            return present;
    const Result r =
        dialect() == Dialect::SQLite
            ? query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND upper(name) = ?", {upper})
            : query("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() "
                    "AND upper(table_name) = ?",
                    {upper});
    m_tables.emplace_back(upper, !r.empty());
    return !r.empty();
}

Result PendingResult::get() {
    if (!m_state)
        throw Error("consulta adiantada inexistente");
    // settle() is expected to fill in rows or error in the shared state; it is skipped when either
    // is there already. The rows are returned as a copy, so get() can be called again.
    if (!m_state->rows && !m_state->error && m_state->settle)
        m_state->settle();
    if (m_state->error)
        std::rethrow_exception(m_state->error);
    if (!m_state->rows)
        throw Error("consulta adiantada sem resposta");
    return *m_state->rows;
}

void Database::forEachRowOfEach(std::string_view sql, const std::vector<Params>& paramSets,
                                const RowCallback& onRow) {
    for (const Params& params : paramSets)
        forEachRow(sql, params, onRow);
}

PendingResult Database::queryAhead(std::string_view sql, const Params& params) {
    auto state = std::make_shared<PendingResult::State>();
    try {
        state->rows = query(sql, params);
    } catch (const Error&) {
        // The failure is stored and rethrown by get(), so the caller meets it where the rows are
        // wanted. Exceptions other than Error leave at once.
        state->error = std::current_exception();
    }
    return PendingResult(std::move(state));
}

std::unique_ptr<Database> Database::open(const std::string& location) {
    if (isPostgresLocation(location))
        return std::make_unique<PostgresDatabase>(location);
    // The flag is all that separates open() from create(): false refuses a missing file, true
    // makes it.
    return std::make_unique<SqliteDatabase>(location, false);
}

std::unique_ptr<Database> Database::create(const std::string& location) {
    if (isPostgresLocation(location))
        return std::make_unique<PostgresDatabase>(location);
    return std::make_unique<SqliteDatabase>(location, true);
}

// Errors are swallowed because an exception leaving a destructor would end the program.
ReadTransaction::~ReadTransaction() {
    try {
        m_db.endReads();
    } catch (const Error&) {
        // The connection may already be broken; its next statement says so.
    }
}

Transaction::~Transaction() {
    if (m_done)
        return;
    try {
        m_db.rollback();
    } catch (const Error&) {
        // The connection may already be broken; the exception that unwinds us says why.
    }
}

void Transaction::commit() {
    m_db.commit();
    // Set only after commit() returns, so when it throws, the destructor still rolls back.
    m_done = true;
}

bool isNull(const Value& v) {
    return std::holds_alternative<std::monostate>(v);
}

// The reference points into `v` and must not outlive it.
const std::string& asText(const Value& v) {
    if (auto p = std::get_if<std::string>(&v))
        return *p;
    wrongKind(v, "texto");
}

// Integers are accepted too, but beyond 2^53 they may be rounded.
double asDouble(const Value& v) {
    if (auto p = std::get_if<double>(&v))
        return *p;
    if (auto p = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*p);
    wrongKind(v, "número");
}

// A real is refused, even 3.0, so no fraction is dropped unnoticed.
std::int64_t asInt(const Value& v) {
    if (auto p = std::get_if<std::int64_t>(&v))
        return *p;
    wrongKind(v, "inteiro");
}

// Only NULL gives the fallback; a number here still throws.
std::string textOr(const Value& v, const std::string& fallback) {
    return isNull(v) ? fallback : asText(v);
}

double numberOr(const Value& v, double fallback) {
    return isNull(v) ? fallback : asDouble(v);
}

std::string toString(const Value& v) {
    switch (v.index()) {
    case 0:
        return "NULL";
    case 1:
        return std::get<std::string>(v);
    case 2: {
        char buf[32];
        // 17 significant digits identify any double exactly, at the price of 0.1 showing as
        // 0.10000000000000001. The longest result, about 24 characters, fits the buffer.
        auto n = std::snprintf(buf, sizeof buf, "%.17g", std::get<double>(v));
        return std::string(buf, static_cast<std::size_t>(n));
    }
    default:
        return std::to_string(std::get<std::int64_t>(v));
    }
}

} // namespace evolcusto::db
