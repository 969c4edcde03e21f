#pragma once
// The handler boundary. Every handler bound to a Qt signal or event runs through guard(): an EAbort ends
// silently (its message was shown), any other exception is shown once through the message sink, and
// nothing reaches Qt's event loop. Two ways to bind a form method, both taking the event's arguments or
// none:
// - bindEvent connects a notify-only signal through guard: a failure is shown and the sender goes on;
// - bindCallback sets a component's callback event (TBtnPesquisa::OnBeforePesq,
//   TNetConnection::BeforeConnect) to call the method directly: a failure leaves the component's call as
//   an exception and stops it, to be shown once by the guarded entry that started it (the click).

#include "host/services/Exceptions.h"

#include <QObject>
#include <exception>
#include <functional>
#include <type_traits>

namespace evolcusto::host {

// Shows an exception that left a handler (the host's error dialog). Used by guard.
void reportHandlerError(QObject* context, const std::exception& error) noexcept;
void reportUnknownHandlerError(QObject* context) noexcept;

// Runs the handler; true when it ended normally.
template <class F> bool guard(QObject* context, F&& handler) noexcept {
    try {
        std::invoke(std::forward<F>(handler));
        return true;
    } catch (const EAbort&) {
        // Silent by design: whoever raised it has shown its message.
    } catch (const std::exception& error) {
        reportHandlerError(context, error);
    } catch (...) {
        reportUnknownHandlerError(context);
    }
    return false;
}

// Calls the form method with the event's arguments when it takes them, else with none.
template <class Slot, class Receiver, class... Args>
void invokeSlot(const Slot& slot, Receiver* receiver, Args&&... args) {
    if constexpr (std::is_invocable_v<const Slot&, Receiver*, Args&&...>)
        std::invoke(slot, receiver, std::forward<Args>(args)...);
    else
        std::invoke(slot, receiver);
}

template <class Sender, class Signal, class Receiver, class Slot>
QMetaObject::Connection bindEvent(Sender* sender, Signal signal, Receiver* receiver, Slot slot) {
    return QObject::connect(sender, signal, receiver, [receiver, slot](auto&&... args) {
        guard(receiver, [&] { invokeSlot(slot, receiver, std::forward<decltype(args)>(args)...); });
    });
}

template <class... Args, class Receiver, class Slot>
void bindCallback(std::function<void(Args...)>& callback, Receiver* receiver, Slot slot) {
    callback = [receiver, slot](Args... args) { invokeSlot(slot, receiver, std::forward<Args>(args)...); };
}

} // namespace evolcusto::host
