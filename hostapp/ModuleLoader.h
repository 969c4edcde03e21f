#pragma once
// Loads the Evolução de Custo module and calls its IniProc. The module sits beside the executable in a
// build tree; an installed host finds it in its private library folder (/usr/lib/<triplet>/evolcusto).
// Before anything else the loader reads the module's interface version (host/services/ModuleInterface.h):
// a module built against another version is unloaded untouched, with a message that says so. The library
// of an accepted module stays loaded until the application ends: its screens may still be open.

#include <QString>

namespace evolcusto::hostapp {

class ModuleLoader {
public:
    // The module at path (modulePath() by default).
    explicit ModuleLoader(QString path = modulePath());

    // The file the loader loads: beside the executable when there is one there, else in the installed
    // private library folder.
    static QString modulePath();

    // Loads the module on first use, checks its interface version and calls IniProc. Throws
    // std::runtime_error with a Portuguese message when the module cannot be loaded, tells no version or
    // another one than this host's, or does not export IniProc; nothing of such a module is called and
    // the next call tries again.
    void iniProc();

private:
    using EntryPoint = void (*)();
    QString m_path;
    EntryPoint m_iniProc = nullptr;
};

} // namespace evolcusto::hostapp
