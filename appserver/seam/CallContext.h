#pragma once
// What a method gets besides its arguments: the caller's session and the worker thread's own database
// connection (never shared between threads while the method runs).

#include "appserver/seam/Session.h"

#include <cstddef>
#include <string_view>

namespace evolcusto::db {
class Database;
}

namespace evolcusto::appserver::seam {

/// Bounds on what one call may ask for, from the server's settings.
struct CallLimits {
    /// The longest date range (first to last day, both counted) a method computes: ten years.
    std::size_t maxRangeDays = 3653;
};

struct CallContext {
    const Session& session;
    db::Database& db;
    const CallLimits& limits;

    /// Throws RightsError when the operator is bound to a branch other than `branch`.
    void requireBranch(std::string_view branch) const;
};

} // namespace evolcusto::appserver::seam
