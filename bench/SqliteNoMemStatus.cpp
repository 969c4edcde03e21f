// A diagnostic preload, not part of the product: loaded with LD_PRELOAD into the cost server (and the
// benchmark, which passes its environment on), it turns SQLite's memory statistics off before SQLite
// starts. With them on (SQLite's default), every sqlite3_malloc and sqlite3_free takes one process-wide
// mutex, which the server's worker threads then queue on; running a benchmark with and without this
// library measures what that mutex costs. See docs/benchmarks-history.md.
#include <sqlite3.h>

namespace {

const bool kMemStatusOff = [] { return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK; }();

} // namespace
