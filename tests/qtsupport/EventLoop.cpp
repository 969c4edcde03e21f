/*
 * Runs deferred deletions through an explicit sendPostedEvents call, since processEvents alone can
 * leave them pending.
 */
#include "qtsupport/EventLoop.h"

#include <QCoreApplication>
#include <QEvent>

namespace qtsupport {

void processDeferredDeletes() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace qtsupport
