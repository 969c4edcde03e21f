/*
 * Refuses a branch-bound operator any branch but the home one; unbound sessions pass.
 */
#include "rpc/CallContext.h"

#include "rpc/Errors.h"

namespace evolcusto::appserver {

void CallContext::requireBranch(std::string_view branch) const {
    if (session.boundToBranch && branch != session.homeBranch)
        throw RightsError(branch);
}

} // namespace evolcusto::appserver
