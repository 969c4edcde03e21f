/*
 * Keeps one yes/no chart choice in the user's settings, read as false until it has been stored.
 */
#include "host/chart/ChartSettings.h"

#include <QSettings>
#include <QString>

namespace evolcusto::host {

namespace {

QSettings settings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("evolcusto"),
                     QStringLiteral("evolcusto-host"));
}

const QString kFitToValues = QStringLiteral("chart/fitCostAxis");

} // namespace

bool RememberedFitToValues() {
    return settings().value(kFitToValues, false).toBool();
}

void RememberFitToValues(bool fit) {
    QSettings s = settings();
    // An absent key also reads as false, so contains() is needed for a first false to be written.
    if (s.value(kFitToValues, false).toBool() == fit && s.contains(kFitToValues))
        return;
    s.setValue(kFitToValues, fit);
    s.sync();
}

} // namespace evolcusto::host
