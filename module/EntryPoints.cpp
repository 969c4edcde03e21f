#include "module/EntryPoints.h"

#include "module/ScreenLifecycle.h"

#include "host/services/Guard.h"
#include "host/services/ModuleInterface.h"

// The host calls these through a C function pointer: nothing may leave them as an exception.

extern "C" int EvolCustoModuleInterfaceVersion() {
    return evolcusto::host::kModuleInterfaceVersion;
}

extern "C" void IniProc() {
    CriaEvolCusto();
}

extern "C" void CriaEvolCusto() {
    evolcusto::host::guard(nullptr, [] { evolcusto::module::openFilterScreen(); });
}

extern "C" void CriaGraficoCusto() {
    evolcusto::host::guard(nullptr, [] { evolcusto::module::openChartFromFilterScreen(); });
}
