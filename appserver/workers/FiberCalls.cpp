#include "appserver/workers/FiberCalls.h"

#include "appserver/workers/JobFailure.h"

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <exception>
#include <optional>
#include <utility>

// Under AddressSanitizer every switch between stacks is announced to it (the fcontext switches of Debian's
// Boost.Context carry no such annotations), so that it keeps the right bounds for the stack in use.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EVOLCUSTO_FIBER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define EVOLCUSTO_FIBER_ASAN 1
#endif
#ifdef EVOLCUSTO_FIBER_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace evolcusto::appserver::workers {

namespace asio = boost::asio;
namespace ctx = boost::context;

namespace {
// Room for a call's whole depth (the dispatcher, a method and its reads, the answer's write), with a guard
// page below it. Each fiber lives as long as its thread, so the stack is mapped once.
constexpr std::size_t kFiberStackBytes = std::size_t{1} << 20;

void startSwitch([[maybe_unused]] void** fakeStack, [[maybe_unused]] const ctx::stack_context& to) {
#ifdef EVOLCUSTO_FIBER_ASAN
    __sanitizer_start_switch_fiber(fakeStack, static_cast<char*>(to.sp) - to.size, to.size);
#endif
}
void finishSwitch([[maybe_unused]] void* fakeStack, [[maybe_unused]] ctx::stack_context* from) {
#ifdef EVOLCUSTO_FIBER_ASAN
    const void* bottom = nullptr;
    std::size_t size = 0;
    __sanitizer_finish_switch_fiber(fakeStack, &bottom, &size);
    if (from) {
        from->sp = const_cast<char*>(static_cast<const char*>(bottom)) + size;
        from->size = size;
    }
#endif
}

// The protected stack, telling its place to the slot (for the sanitizer's announcements).
struct RecordedStack {
    ctx::stack_context allocate() {
        *where = inner.allocate();
        return *where;
    }
    void deallocate(ctx::stack_context& sctx) noexcept { inner.deallocate(sctx); }
    ctx::protected_fixedsize_stack inner{kFiberStackBytes};
    ctx::stack_context* where;
};
} // namespace

struct FiberCalls::Slot {
    Slot(asio::io_context& ioc, db::Database& connection) : db(connection), timer(ioc) {}
    db::Database& db;
    ctx::fiber fiber;  // the fiber, while it is suspended
    ctx::fiber caller; // inside the fiber: the loop to go back to
    ctx::stack_context stack{};
    void* fakeStack = nullptr; // the sanitizer's, of the side that switched away
    Job job;
    // The wait in progress: its number (a later wake of an earlier wait is stale), whether it is still
    // waited for, and how it ended.
    std::uint64_t wait = 0;
    bool waiting = false;
    bool timedOut = false;
    asio::steady_timer timer;
};

FiberCalls::FiberCalls(asio::io_context& ioc, const std::vector<db::Database*>& connections, logging::CallLog& log)
    : m_ioc(ioc), m_log(log), m_installed(this) {
    for (db::Database* connection : connections) {
        auto slot = std::make_unique<Slot>(ioc, *connection);
        Slot& s = *slot;
        s.fiber = ctx::fiber(std::allocator_arg, RecordedStack{{}, &s.stack}, [this, &s](ctx::fiber&& caller) {
            finishSwitch(nullptr, &m_loopStack);
            s.caller = std::move(caller);
            serve(s);
            startSwitch(nullptr, m_loopStack); // the fiber's stack goes with it
            return std::move(s.caller);
        });
        m_free.push_back(&s);
        m_slots.push_back(std::move(slot));
    }
}

FiberCalls::~FiberCalls() {
    // Each fiber waits for its next job in serve(): told to end, it returns from there and its stack goes.
    m_ending = true;
    for (Slot* slot : m_free)
        resume(*slot);
}

void FiberCalls::run(Job job) {
    if (m_current || m_free.empty() || m_ending) {
        m_queue.push_back(std::move(job));
        return;
    }
    Slot& slot = *m_free.back();
    m_free.pop_back();
    slot.job = std::move(job);
    ++m_running;
    resume(slot);
}

void FiberCalls::resume(Slot& slot) {
    m_current = &slot;
    void* fake = nullptr;
    startSwitch(&fake, slot.stack);
    slot.fiber = std::move(slot.fiber).resume();
    finishSwitch(fake, nullptr);
    m_current = nullptr;
}

void FiberCalls::suspend(Slot& slot) {
    startSwitch(&slot.fakeStack, m_loopStack);
    slot.caller = std::move(slot.caller).resume();
    finishSwitch(slot.fakeStack, &m_loopStack);
}

void FiberCalls::serve(Slot& slot) {
    // The first resume brings the first job; each later one the next, or the end.
    while (!m_ending) {
        while (slot.job) {
            try {
                slot.job(slot.db);
            } catch (const ctx::detail::forced_unwind&) {
                throw; // the fiber is being destroyed: its stack unwinds through here
            } catch (...) {
                reportEscapedJobFailure(m_log, std::current_exception());
            }
            slot.job = nullptr;
            if (!m_queue.empty()) {
                slot.job = std::move(m_queue.front());
                m_queue.pop_front();
            }
        }
        --m_running;
        m_free.push_back(&slot);
        suspend(slot);
    }
}

bool FiberCalls::wait(int fd, bool orWritable, Until until) {
    if (!m_current)
        return db::pollSocket(fd, orWritable, until);
    Slot& slot = *m_current;
    const std::uint64_t wait = ++slot.wait;
    slot.waiting = true;
    slot.timedOut = false;
    // The descriptor is libpq's: watched for this wait only and released, never closed, here, whatever
    // happens (a stream_descriptor closes what it still holds when it goes).
    struct Watched {
        Watched(asio::io_context& ioc, int fd) : descriptor(ioc, fd) {}
        ~Watched() { descriptor.release(); }
        Watched(const Watched&) = delete;
        Watched& operator=(const Watched&) = delete;
        asio::posix::stream_descriptor descriptor;
    };
    std::optional<Watched> watched;
    try {
        watched.emplace(m_ioc, fd);
    } catch (const boost::system::system_error&) {
        return db::pollSocket(fd, orWritable, until); // the loop cannot watch it: wait here, as a worker would
    }
    asio::posix::stream_descriptor& socket = watched->descriptor;
    auto ready = [this, &slot, wait](const boost::system::error_code& ec) {
        if (ec != asio::error::operation_aborted)
            wake(slot, wait, false);
    };
    socket.async_wait(asio::posix::stream_descriptor::wait_read, ready);
    if (orWritable)
        socket.async_wait(asio::posix::stream_descriptor::wait_write, ready);
    if (until) {
        slot.timer.expires_at(*until);
        slot.timer.async_wait([this, &slot, wait](const boost::system::error_code& ec) {
            if (!ec)
                wake(slot, wait, true);
        });
    }
    suspend(slot);
    slot.timer.cancel();
    watched.reset(); // its waits still armed end as aborted, and are stale by then
    return !slot.timedOut;
}

void FiberCalls::wake(Slot& slot, std::uint64_t wait, bool timedOut) {
    if (wait != slot.wait || !slot.waiting)
        return;
    slot.waiting = false;
    slot.timedOut = timedOut;
    resume(slot);
}

} // namespace evolcusto::appserver::workers
