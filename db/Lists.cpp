/*
 * Builds both halves of a list query: the SQL that expands one parameter into rows, and the text
 * bound to that parameter. Column cN of the SQL reads element N of each inner array, so the
 * writers' order is the column order. The PostgreSQL array writers serve unnest instead and use
 * its brace syntax, not JSON.
 */
#include "db/Lists.h"

#include "db/JsonText.h"

#include <charconv>

namespace evolcusto::db {

std::string listRows(Dialect dialect, int columns) {
    if (columns < 1)
        throw Error("lista com " + std::to_string(columns) + " colunas");
    const bool pg = dialect == Dialect::PostgreSQL;
    if (columns == 1)
        return pg ? "SELECT value AS c0 FROM jsonb_array_elements_text(CAST(? AS jsonb))"
                  : "SELECT value AS c0 FROM json_each(?)";
    std::string sql = "SELECT ";
    for (int c = 0; c < columns; ++c) {
        const std::string n = std::to_string(c);
        if (c)
            sql += ", ";
        // With two columns SQLite gets json_extract(value, '$[0]') AS c0, json_extract(value,
        // '$[1]') AS c1. A tuple too short for its column reads as NULL there.
        sql += pg ? "E.value ->> " + n : "json_extract(value, '$[" + n + "]')";
        sql += " AS c" + n;
    }
    sql += pg ? " FROM jsonb_array_elements(CAST(? AS jsonb)) AS E" : " FROM json_each(?)";
    return sql;
}

// The table, alias and condition enter the SQL unescaped, so callers must pass SQL fragments,
// never values.
std::string lookupJoin(Dialect dialect, std::string_view table, std::string_view alias,
                       std::string_view condition) {
    std::string sql = " CROSS JOIN ";
    if (dialect == Dialect::PostgreSQL) {
        sql += "LATERAL (SELECT * FROM ";
        sql += table;
        sql += " ";
        sql += alias;
        sql += " WHERE ";
        sql += condition;
        sql += " OFFSET 0) ";
        sql += alias;
    } else {
        sql += table;
        sql += " ";
        sql += alias;
        sql += " ON ";
        sql += condition;
    }
    return sql;
}

std::string textList(const std::vector<std::string>& values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ',';
        appendJsonString(out, values[i]);
    }
    out += ']';
    return out;
}

// An empty list gives "[]", which expands to no rows.
std::string tupleList(const std::vector<std::vector<std::string>>& tuples) {
    std::string out = "[";
    for (std::size_t i = 0; i < tuples.size(); ++i) {
        if (i)
            out += ',';
        out += '[';
        for (std::size_t j = 0; j < tuples[i].size(); ++j) {
            if (j)
                out += ',';
            appendJsonString(out, tuples[i][j]);
        }
        out += ']';
    }
    out += ']';
    return out;
}

std::string postgresTextArray(const std::vector<std::string>& values) {
    std::string out = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ',';
        // Quoting every element keeps an empty text, a comma or the word NULL as plain text;
        // unquoted, NULL would be a null.
        out += '"';
        for (const char c : values[i]) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        out += '"';
    }
    out += '}';
    return out;
}

std::string postgresNumberArray(const std::vector<std::optional<double>>& values) {
    std::string out = "{";
    // The shortest form of a double takes at most 24 characters, so the conversion cannot run out
    // of room.
    char buf[64];
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            out += ',';
        if (!values[i]) {
            out += "NULL";
            continue;
        }
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *values[i]);
        out.append(buf, end);
    }
    out += '}';
    return out;
}

} // namespace evolcusto::db
