/*
 * Finds the module library, loads it on the first iniProc call and keeps the resolved entry point,
 * so later calls go straight to it. A failed attempt leaves the pointer null and the next call
 * starts over.
 */
#include "hostapp/ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <stdexcept>

namespace evolcusto::hostapp {

QString ModuleLoader::modulePath() {
    const QString name = QStringLiteral("libevolcusto_module.so");
    const QDir here(QCoreApplication::applicationDirPath());
    QString beside = here.filePath(name);
#ifdef EVOLCUSTO_MODULE_RELATIVE_DIR
    // This fallback path is returned without checking that it exists; a missing file shows up as a
    // load error in iniProc.
    if (!QFileInfo::exists(beside))
        return QDir::cleanPath(here.filePath(QStringLiteral(EVOLCUSTO_MODULE_RELATIVE_DIR "/") + name));
#endif
    return beside;
}

void ModuleLoader::iniProc() {
    if (!m_iniProc) {
        // Owned by no one on purpose: unloading would pull code from under screens that are still open.
        auto* library = new QLibrary(modulePath());
        if (!library->load()) {
            // The text must be copied before the library object that supplies it is deleted.
            const QString why = library->errorString();
            delete library;
            throw std::runtime_error(
                QStringLiteral("Não foi possível carregar o módulo Evolução de Custo (%1): %2")
                    .arg(modulePath(), why)
                    .toStdString());
        }
        m_iniProc = reinterpret_cast<EntryPoint>(library->resolve("IniProc"));
        if (!m_iniProc)
            throw std::runtime_error(QStringLiteral("O módulo %1 não exporta IniProc: reinstale o módulo.")
                                         .arg(modulePath())
                                         .toStdString());
    }
    m_iniProc();
}

} // namespace evolcusto::hostapp
