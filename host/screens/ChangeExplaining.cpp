#include "host/screens/ChangeExplaining.h"

namespace evolcusto::host {

// Out of line: the interfaces' type information lives in the host library alone, so that the host
// application's casts recognise the module's screens.
ChangeExplanation::~ChangeExplanation() = default;
ChangeExplaining::~ChangeExplaining() = default;

} // namespace evolcusto::host
