#pragma once
// How an interactive run opens its session: with the command line's (or remembered) values when they make
// one and the database and the server accept them; otherwise through the connection dialog, which shows
// what is known and why it did not do (or, on the first run, what to fill in).

#include "hostapp/HostOptions.h"

#include <optional>

class QWidget;

namespace evolcusto::hostapp {

// The text the dialog opens with on a first run (nothing given, nothing remembered).
QString firstRunText();

// parsed is an interactive run's (options, or incomplete ones). nullopt: the operator cancelled. On
// success the shared database is open and the login values are filled.
std::optional<HostOptions> startInteractiveSession(const ParsedOptions& parsed, QWidget* parent = nullptr);

} // namespace evolcusto::hostapp
