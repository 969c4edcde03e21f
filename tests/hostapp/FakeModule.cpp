// A stand-in for the module in the loader's tests: it exports the interface version this build uses plus
// FAKE_MODULE_VERSION_OFFSET (none at all without FAKE_MODULE_VERSION_OFFSET), and an IniProc that marks
// its call in the environment, which outlives the library's unloading.

#include "host/services/ModuleInterface.h"

#include <cstdlib>
#include <string>

extern "C" {

#ifdef FAKE_MODULE_VERSION_OFFSET
int EvolCustoModuleInterfaceVersion() {
    return evolcusto::host::kModuleInterfaceVersion + FAKE_MODULE_VERSION_OFFSET;
}
#endif

void IniProc() {
    const char* calls = std::getenv("FAKE_MODULE_INIPROC_CALLS");
    const int count = calls ? std::atoi(calls) : 0;
    setenv("FAKE_MODULE_INIPROC_CALLS", std::to_string(count + 1).c_str(), 1);
}
}
