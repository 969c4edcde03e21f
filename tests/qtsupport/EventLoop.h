#pragma once
// Event-loop steps the widget tests share.

namespace qtsupport {

// Lets what a closed screen left behind happen now: the events already posted (a close handled, a
// queued message), the deferred deletions (the screen's disposal), then what those deletions posted.
void processDeferredDeletes();

} // namespace qtsupport
