/*
 * Guards branch access: a bound session passes only for its exact home branch, otherwise
 * RightsError.
 */
#include "appserver/seam/CallContext.h"

#include "appserver/seam/Errors.h"

namespace evolcusto::appserver::seam {

void CallContext::requireBranch(std::string_view branch) const {
    if (session.boundToBranch && branch != session.homeBranch)
        throw RightsError(branch);
}

} // namespace evolcusto::appserver::seam
