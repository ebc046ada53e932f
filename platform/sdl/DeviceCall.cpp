#include "platform/sdl/DeviceCall.h"

#include <SDL.h>

#include <utility>

namespace sdl {

#ifdef __EMSCRIPTEN__
// The browser build has no threads; its device calls are quick (Web Audio) and run in line.
DeviceCall::DeviceCall(bool) : background_(false) {}
#else
DeviceCall::DeviceCall(bool background) : background_(background) {}
#endif

DeviceCall::~DeviceCall() { Take(true); }

void DeviceCall::Start(Call call) {
    Take(true);
    running_ = true;
    ended_.store(false, std::memory_order_relaxed);
    call_ = std::move(call);
    thread_ = background_ ? SDL_CreateThread(RunOnThread, "cellfall-sound", this) : nullptr;
    // In line, or with no thread to be had, the call is made here.
    if (!thread_) RunOnThread(this);
}

int DeviceCall::RunOnThread(void* self) {
    auto& call = *static_cast<DeviceCall*>(self);
    call.outcome_ = call.call_();
    call.call_ = nullptr;
    call.ended_.store(true, std::memory_order_release);
    return 0;
}

std::optional<std::string> DeviceCall::Take(bool wait) {
    if (!running_) return std::nullopt;
    if (!wait && !ended_.load(std::memory_order_acquire)) return std::nullopt;
    if (thread_) SDL_WaitThread(thread_, nullptr);
    thread_ = nullptr;
    running_ = false;
    return std::move(outcome_);
}

}  // namespace sdl
