// libFuzzer target: bytes in as the packet argument of a Set method. Whatever the bytes, the reader either
// refuses them with an ArgumentError or accepts them, after which every typed read of every cell is either
// a value or an ArgumentError. Any other exception, a crash or a sanitizer report is a finding.

#include "appserver/seam/Errors.h"
#include "appserver/seam/PacketReader.h"

#include <boost/json/parse.hpp>

#include <cstddef>
#include <cstdint>
#include <string_view>

using evolcusto::appserver::seam::ArgumentError;
using evolcusto::appserver::seam::PacketReader;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    boost::system::error_code ec;
    boost::json::parse_options options;
    options.max_depth = 64;
    const boost::json::value v =
        boost::json::parse(std::string_view(reinterpret_cast<const char*>(data), size), ec, {}, options);
    if (ec || !v.is_object())
        return 0;
    try {
        const PacketReader reader(v.as_object(), 1, "pacote");
        (void)reader.findField("DTCUSTOAP");
        // Accepted, so "fields" is a list of valid fields.
        const std::size_t columns = v.as_object().at("fields").as_array().size();
        for (std::size_t r = 0; r < reader.rowCount(); ++r) {
            for (std::size_t c = 0; c < columns; ++c) {
                (void)reader.isNull(r, c);
                for (int kind = 0; kind < 4; ++kind) {
                    try {
                        switch (kind) {
                        case 0:
                            (void)reader.text(r, c);
                            break;
                        case 1:
                            (void)reader.number(r, c);
                            break;
                        case 2:
                            (void)reader.integer(r, c);
                            break;
                        default:
                            (void)reader.date(r, c);
                            break;
                        }
                    } catch (const ArgumentError&) {
                    }
                }
            }
        }
    } catch (const ArgumentError&) {
    }
    return 0;
}
