#pragma once
// The contract between the host application and the module it loads at run time: the C symbols the
// module exports and the version of that contract. The host reads the version first and calls nothing of
// a module built against another one; the module answers with the version it was built with.
// Raise kModuleInterfaceVersion whenever an entry point is added, removed or changes what it takes,
// returns or expects of the host (its shared objects included).

namespace evolcusto::host {

inline constexpr int kModuleInterfaceVersion = 1;

// int EvolCustoModuleInterfaceVersion(void): the version the module was built with.
inline constexpr char kModuleInterfaceVersionSymbol[] = "EvolCustoModuleInterfaceVersion";
// void IniProc(void): opens the module's screen.
inline constexpr char kIniProcSymbol[] = "IniProc";

} // namespace evolcusto::host
