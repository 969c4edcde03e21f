/*
 * Reads and writes the last successful login through QSettings, and decides whether a database
 * location may be stored. Each call opens its own QSettings, so no state is shared between calls.
 */
#include "hostapp/HostSettings.h"

#include <QRegularExpression>
#include <QSettings>

namespace evolcusto::hostapp {

namespace {

// QSettings cannot be copied; returning it works because the object is built directly in the
// caller's variable.
QSettings settings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("evolcusto"),
                     QStringLiteral("evolcusto-host"));
}

const QString kServer = QStringLiteral("server/address");
const QString kServerCa = QStringLiteral("server/ca");
const QString kDatabase = QStringLiteral("server/database");
const QString kOperator = QStringLiteral("login/operator");

} // namespace

bool locationHoldsPassword(const QString& location) {
    // The character before the keyword must be a separator or the start, so "host=db password=x"
    // matches and "nopassword=x" does not.
    static const QRegularExpression keyword(QStringLiteral("(^|\\s|[?&])password\\s*="),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression userInfo(QStringLiteral("^postgres(ql)?://[^/@]*:[^/@]*@"),
                                             QRegularExpression::CaseInsensitiveOption);
    return keyword.match(location).hasMatch() || userInfo.match(location).hasMatch();
}

RememberedLogin rememberedLogin() {
    const QSettings s = settings();
    // A key that is not set reads as an empty text, which parseHostOptions treats as nothing
    // remembered.
    return {s.value(kServer).toString(), s.value(kServerCa).toString(), s.value(kDatabase).toString(),
            s.value(kOperator).toString()};
}

void rememberLogin(const HostOptions& options, const QString& operatorName) {
    QSettings s = settings();
    s.setValue(kServer, fieldsOf(options).server);
    // Removed rather than skipped, so an earlier login's CA file does not stay stored beside the
    // new address.
    if (options.serverCa.isEmpty())
        s.remove(kServerCa);
    else
        s.setValue(kServerCa, options.serverCa);
    if (locationHoldsPassword(options.database))
        s.remove(kDatabase);
    else
        s.setValue(kDatabase, options.database);
    s.setValue(kOperator, operatorName);
    s.sync();
}

} // namespace evolcusto::hostapp
