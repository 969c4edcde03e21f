#pragma once
// The handler boundary. Every handler bound to a Qt signal or event runs through guard(): an EAbort ends
// silently (its message was shown), any other exception is shown once through the message sink, and
// nothing reaches Qt's event loop. bindEvent connects a signal to a form method through guard; the method
// may take the signal's arguments or none.

#include "host/services/Exceptions.h"

#include <QObject>
#include <exception>
#include <functional>
#include <type_traits>

namespace evolcusto::host {

// Shows an exception that left a handler (the host's error dialog). Used by guard.
void reportHandlerError(QObject* context, const std::exception& error) noexcept;
void reportUnknownHandlerError(QObject* context) noexcept;
// How many guarded handlers have ended by an exception so far. A component that raises an event and must
// not go on after a failed handler (a lookup whose list could not be loaded) compares it around the emit.
int guardFailureCount() noexcept;
void noteGuardFailure() noexcept;

// Runs the handler; true when it ended normally.
template <class F> bool guard(QObject* context, F&& handler) noexcept {
    try {
        std::invoke(std::forward<F>(handler));
        return true;
    } catch (const EAbort&) {
        noteGuardFailure();
    } catch (const std::exception& error) {
        noteGuardFailure();
        reportHandlerError(context, error);
    } catch (...) {
        noteGuardFailure();
        reportUnknownHandlerError(context);
    }
    return false;
}

template <class Sender, class Signal, class Receiver, class Slot>
QMetaObject::Connection bindEvent(Sender* sender, Signal signal, Receiver* receiver, Slot slot) {
    return QObject::connect(sender, signal, receiver, [receiver, slot](auto&&... args) {
        guard(receiver, [&] {
            if constexpr (std::is_invocable_v<Slot, Receiver*, decltype(args)...>)
                std::invoke(slot, receiver, std::forward<decltype(args)>(args)...);
            else
                std::invoke(slot, receiver);
        });
    });
}

} // namespace evolcusto::host
