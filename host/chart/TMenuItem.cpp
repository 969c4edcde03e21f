/*
 * Builds the action with its caption as text and its name as objectName, which findChild searches
 * by.
 */
#include "host/chart/TMenuItem.h"

namespace evolcusto::host {

TMenuItem::TMenuItem(const QString& name, const QString& caption, int tag, QObject* parent)
    : QAction(caption, parent), m_tag(tag) {
    setObjectName(name);
}

} // namespace evolcusto::host
