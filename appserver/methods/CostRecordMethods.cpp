// DelCustRec: the chart screen's clean-up of what the Set methods stored for this session.

#include "appserver/methods/MethodSupport.h"
#include "appserver/methods/Methods.h"
#include "appserver/seam/PacketWriter.h"

#include "appserver/data/CostRecords.h"

namespace evolcusto::appserver::methods {

using seam::Args;
using seam::CallContext;
using seam::PacketWriter;

seam::Answer delCustRec(CallContext& ctx, const Params& p) {
    Args a(p);
    a.expectCount(2);
    const std::string branch = exactCode(a, 1, "filial", 4);
    const std::string product = requiredCode(a, 2, "produto", 10);
    ctx.requireBranch(branch);

    // Only the caller's session id is ever bound: other sessions' rows and other tables stay untouched.
    data::deleteCostRecords(ctx.db, ctx.session.sessionId, branch,
                            product == "0000000000" ? std::nullopt : std::optional<std::string>(product));
    return PacketWriter::empty();
}

} // namespace evolcusto::appserver::methods
