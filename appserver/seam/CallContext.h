#pragma once
// What a method gets besides its arguments: the caller's session and the worker thread's own database
// connection (never shared between threads while the method runs).

#include "appserver/seam/Session.h"

#include <string_view>

namespace evolcusto::db {
class Database;
}

namespace evolcusto::appserver::seam {

struct CallContext {
    const Session& session;
    db::Database& db;

    /// Throws RightsError when the operator is bound to a branch other than `branch`.
    void requireBranch(std::string_view branch) const;
};

} // namespace evolcusto::appserver::seam
