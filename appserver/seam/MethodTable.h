#pragma once
// The remote object's methods by name. Every method registered here needs a valid bearer token: the
// dispatcher verifies it and builds the CallContext before the method runs (Login is the dispatcher's own
// and is not registered here). A method runs on a worker thread with that thread's database connection;
// it returns its answer (a data packet, as a value or as ready JSON text) or throws (RpcError kinds from
// appserver/seam/Errors.h).

#include "appserver/seam/Answer.h"
#include "appserver/seam/CallContext.h"

#include <boost/json/array.hpp>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace evolcusto::appserver::seam {

using Method = std::function<Answer(CallContext&, const boost::json::array&)>;

class MethodTable {
public:
    /// Throws std::logic_error when the name is taken or empty.
    void add(std::string name, Method m);
    /// A method that never writes: its request's statements, the session check's included, may share one
    /// read transaction (db::ReadTransaction), and its session check is sent ahead of the first of them
    /// (db::Database::queryAhead).
    void addReadOnly(std::string name, Method m);
    /// A read-only method whose calls commonly take milliseconds (one costs every service of a kitchen, an
    /// airline or a leg): it runs on a worker, never on the network thread that read it (quickRead()).
    /// Throws std::logic_error when `name` is not a read-only method of the table.
    void markLong(std::string_view name);
    /// nullptr when unknown. Names match exactly.
    const Method* find(std::string_view name) const;
    bool readOnly(std::string_view name) const;
    /// Read-only and not marked long: a call the network thread that read it may run itself.
    bool quickRead(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, Method, std::less<>> m_methods;
    std::set<std::string, std::less<>> m_readOnly;
    std::set<std::string, std::less<>> m_long;
};

} // namespace evolcusto::appserver::seam
