#pragma once
// The module's exported entry points, C linkage, undecorated names, no arguments. The host application
// reads EvolCustoModuleInterfaceVersion first (host/services/ModuleInterface.h) and calls nothing else of a
// module built against another version. IniProc is what the host application then calls (it only runs
// CriaEvolCusto); CriaEvolCusto opens the
// filter screen or brings the open one forward; CriaGraficoCusto shows a new chart screen modally, built
// from the open filter screen's chart request, and returns when it is closed (the filter screen's chart
// button opens its chart through the module directly, with the request it has just filled). None lets an
// exception out: a failure is shown through the host's message sink, the screen-wide cursor is back to the
// default on every way out, and a screen whose creation failed is gone, so the next call tries again.

#include <QtGlobal>

#if defined(EVOLCUSTO_MODULE_BUILD)
#define EVOLCUSTO_MODULE_EXPORT Q_DECL_EXPORT
#else
#define EVOLCUSTO_MODULE_EXPORT Q_DECL_IMPORT
#endif

extern "C" {
EVOLCUSTO_MODULE_EXPORT int EvolCustoModuleInterfaceVersion();
EVOLCUSTO_MODULE_EXPORT void IniProc();
EVOLCUSTO_MODULE_EXPORT void CriaEvolCusto();
EVOLCUSTO_MODULE_EXPORT void CriaGraficoCusto();
}
