#pragma once
// Loads the Evolução de Custo module and calls its IniProc. The module sits beside the executable in a
// build tree; an installed host finds it in its private library folder (/usr/lib/<triplet>/evolcusto).
// The library stays loaded until the application ends: its screens may still be open.

#include <QString>

namespace evolcusto::hostapp {

class ModuleLoader {
public:
    // The file the loader loads: beside the executable when there is one there, else in the installed
    // private library folder.
    static QString modulePath();

    // Loads the module on first use and calls IniProc. Throws std::runtime_error with a Portuguese message
    // when the module cannot be loaded or does not export IniProc.
    void iniProc();

private:
    using EntryPoint = void (*)();
    EntryPoint m_iniProc = nullptr;
};

} // namespace evolcusto::hostapp
