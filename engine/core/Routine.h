#pragma once
// Routines: work that runs across frames, written as C++20 coroutines.
//
//   eng::Routine Board::ClearRows() {
//       ...; co_await eng::WaitSeconds{0.25f}; ...
//   }
//   StartRoutine(ClearRows());
//
// The first step runs at once, inside StartRoutine. A routine waits for seconds of game time, the
// next frame or the end of the frame; it ends with its owner or when the owner stops it.
#include "engine/core/Coroutine.h"
#include <cstdint>
#include <exception>
#include <utility>

namespace eng {

class World;

enum class WaitKind : std::uint8_t { None, Seconds, NextFrame, EndOfFrame };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double until = 0;           // game time to wait for (Seconds)
        std::int64_t setInFrame = 0;  // frame in which the wait began
        std::uint64_t setSerial = 0;  // end-of-frame pass counter when the wait began
        World* world = nullptr;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// Identifies a started routine so that its owner can stop it. 0 is "none".
using RoutineId = std::uint64_t;

namespace detail {
void BeginWait(Routine::promise_type& p, WaitKind kind, double seconds);
}

struct WaitSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h.promise(), WaitKind::Seconds, seconds); }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h.promise(), WaitKind::NextFrame, 0); }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h.promise(), WaitKind::EndOfFrame, 0); }
    void await_resume() const noexcept {}
};

}  // namespace eng
