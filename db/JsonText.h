#pragma once
// Text as a JSON string, a library of its own like the dates: the cost server's packets and the database
// layer's list parameters both write it, and the seam does not link the database layer.

#include <string>
#include <string_view>

namespace evolcusto::db {

/// Appends `s` to `out` as a JSON string, quoted and escaped byte for byte as boost::json::serialize
/// writes it: `"` and `\` and the control characters escaped, every other byte (UTF-8 included) as is.
void appendJsonString(std::string& out, std::string_view s);

} // namespace evolcusto::db
