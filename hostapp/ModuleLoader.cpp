/*
 * Finds the module's library, loads it on the first call and runs its entry point on every call.
 * iniProc accepts a library in steps: load, compare the interface version, resolve the entry
 * point, then keep both. m_iniProc is set only after the last step, so it doubles as the mark that
 * a module was accepted, and a failure at any step leaves the loader ready to try again.
 */
#include "hostapp/ModuleLoader.h"

#include "host/services/ModuleInterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <memory>
#include <stdexcept>
#include <utility>

namespace evolcusto::hostapp {

namespace {

[[noreturn]] void refuse(const QString& message) {
    throw std::runtime_error(message.toStdString());
}

} // namespace

// Only stores the path; a missing file shows up at the first iniProc call.
ModuleLoader::ModuleLoader(QString path) : m_path(std::move(path)) {}

QString ModuleLoader::modulePath() {
    const QString name = QStringLiteral("libevolcusto_module.so");
    // Needs the QCoreApplication to exist, also when a ModuleLoader is built with its default
    // path.
    const QDir here(QCoreApplication::applicationDirPath());
    QString beside = here.filePath(name);
#ifdef EVOLCUSTO_MODULE_RELATIVE_DIR
    // The installed path is returned without a check that the file is there; if it is missing,
    // load() fails and the message names that path.
    if (!QFileInfo::exists(beside))
        return QDir::cleanPath(here.filePath(QStringLiteral(EVOLCUSTO_MODULE_RELATIVE_DIR "/") + name));
#endif
    return beside;
}

void ModuleLoader::iniProc() {
    if (!m_iniProc) {
        auto library = std::make_unique<QLibrary>(m_path);
        if (!library->load())
            refuse(QStringLiteral("Não foi possível carregar o módulo Evolução de Custo (%1): %2")
                       .arg(m_path, library->errorString()));
        // The version first: nothing else of a module built against another contract is called. A refused
        // module is unloaded again (the unique_ptr's end does not unload; unload() does).
        using VersionEntry = int (*)();
        const auto version =
            reinterpret_cast<VersionEntry>(library->resolve(host::kModuleInterfaceVersionSymbol));
        if (!version) {
            library->unload();
            refuse(QStringLiteral(
                       "O módulo %1 não informa a versão da sua interface com o programa (este programa "
                       "usa a versão %2): instale o módulo da mesma versão do programa.")
                       .arg(m_path)
                       .arg(host::kModuleInterfaceVersion));
        }
        // The number is copied into theirs before unload(), after which the version function must
        // not be called.
        if (const int theirs = version(); theirs != host::kModuleInterfaceVersion) {
            library->unload();
            refuse(QStringLiteral(
                       "O módulo %1 usa a versão %2 da interface com o programa, e este programa usa a "
                       "versão %3: instale o módulo e o programa da mesma versão.")
                       .arg(m_path)
                       .arg(theirs)
                       .arg(host::kModuleInterfaceVersion));
        }
        const auto entry = reinterpret_cast<EntryPoint>(library->resolve(host::kIniProcSymbol));
        if (!entry) {
            library->unload();
            refuse(QStringLiteral("O módulo %1 não exporta IniProc: reinstale o módulo.").arg(m_path));
        }
        // Kept loaded on purpose: unloading would pull code from under screens that are still open.
        [[maybe_unused]] QLibrary* kept = library.release();
        m_iniProc = entry;
    }
    // Outside the if, so later calls skip the loading and run the entry point again.
    m_iniProc();
}

} // namespace evolcusto::hostapp
