#pragma once
// Rewrites `?` placeholders to PostgreSQL's $1, $2, ... Question marks inside quoted literals ('...'),
// quoted identifiers ("..."), dollar-quoted strings and comments are left alone.

#include <string>
#include <string_view>

namespace evolcusto::db {

struct RewrittenSql {
    std::string text;
    int parameters = 0;
};

RewrittenSql rewritePlaceholders(std::string_view sql);

} // namespace evolcusto::db
