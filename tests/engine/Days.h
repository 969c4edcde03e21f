#pragma once
// Small helpers for building engine inputs by hand in the tests.

#include "appserver/engine/Calendar.h"
#include "appserver/engine/Movement.h"

#include <chrono>

namespace enginetest {

using evolcusto::appserver::engine::Day;

inline Day jan(int d) {
    return std::chrono::year{2025} / std::chrono::January / d;
}

inline evolcusto::appserver::engine::Movement in(Day d, long seq, double q, double net, double gross) {
    return {d, seq, evolcusto::appserver::engine::MovementKind::Entry, q, net, gross};
}
inline evolcusto::appserver::engine::Movement out(Day d, long seq, double q) {
    return {d, seq, evolcusto::appserver::engine::MovementKind::Issue, q, 0, 0};
}

} // namespace enginetest
