#include "db/Placeholders.h"

#include <cctype>

namespace evolcusto::db {

namespace {

// Copies a quoted run starting at sql[i] (the opening quote) up to and including its closing quote; a
// doubled quote inside is an escaped quote and does not close it.
std::size_t copyQuoted(std::string_view sql, std::size_t i, char quote, std::string& out) {
    out += sql[i++];
    while (i < sql.size()) {
        char c = sql[i++];
        out += c;
        if (c == quote) {
            if (i < sql.size() && sql[i] == quote) {
                out += sql[i++];
                continue;
            }
            break;
        }
    }
    return i;
}

// $tag$ ... $tag$ strings; returns i unchanged when sql[i] does not start one.
std::size_t copyDollarQuoted(std::string_view sql, std::size_t i, std::string& out) {
    std::size_t end = i + 1;
    while (end < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '_'))
        ++end;
    if (end >= sql.size() || sql[end] != '$')
        return i;
    if (end > i + 1 && std::isdigit(static_cast<unsigned char>(sql[i + 1])))
        return i; // $1 is a parameter, not a tag
    std::string_view tag = sql.substr(i, end - i + 1);
    std::size_t close = sql.find(tag, end + 1);
    std::size_t stop = close == std::string_view::npos ? sql.size() : close + tag.size();
    out.append(sql.substr(i, stop - i));
    return stop;
}

} // namespace

RewrittenSql rewritePlaceholders(std::string_view sql) {
    RewrittenSql result;
    result.text.reserve(sql.size() + 16);
    std::size_t i = 0;
    while (i < sql.size()) {
        char c = sql[i];
        if (c == '\'' || c == '"') {
            i = copyQuoted(sql, i, c, result.text);
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            std::size_t end = sql.find('\n', i);
            end = end == std::string_view::npos ? sql.size() : end;
            result.text.append(sql.substr(i, end - i));
            i = end;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            std::size_t end = sql.find("*/", i + 2);
            end = end == std::string_view::npos ? sql.size() : end + 2;
            result.text.append(sql.substr(i, end - i));
            i = end;
        } else if (c == '$') {
            std::size_t next = copyDollarQuoted(sql, i, result.text);
            if (next == i) {
                result.text += c;
                ++i;
            } else {
                i = next;
            }
        } else if (c == '?') {
            result.text += '$';
            result.text += std::to_string(++result.parameters);
            ++i;
        } else {
            result.text += c;
            ++i;
        }
    }
    return result;
}

} // namespace evolcusto::db
