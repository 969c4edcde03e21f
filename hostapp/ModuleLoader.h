#pragma once
// Loads the Evolução de Custo module from the folder of the running executable and calls its IniProc.
// The library stays loaded until the application ends: its screens may still be open.

#include <QString>

namespace evolcusto::hostapp {

class ModuleLoader {
public:
    // The file the loader looks for, beside the executable.
    static QString modulePath();

    // Loads the module on first use and calls IniProc. Throws std::runtime_error with a Portuguese message
    // when the module cannot be loaded or does not export IniProc.
    void iniProc();

private:
    using EntryPoint = void (*)();
    EntryPoint m_iniProc = nullptr;
};

} // namespace evolcusto::hostapp
