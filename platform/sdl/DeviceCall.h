#pragma once
// One blocking call to the sound device (opening it, closing it) made away from the frame loop.
// Opening probes drivers or reaches a sound server, and closing waits for SDL's audio thread to
// hand over its last buffer: tens of milliseconds either way, which a frame cannot spare. In the
// background the call runs on a thread of its own and the loop looks for its end between frames;
// in line (and in a build without threads) it runs at once, inside Start.
#include <atomic>
#include <functional>
#include <optional>
#include <string>

struct SDL_Thread;

namespace sdl {

class DeviceCall {
public:
    // The call's outcome: empty when it did what it was asked, else why it did not.
    using Call = std::function<std::string()>;

    explicit DeviceCall(bool background);
    ~DeviceCall();  // waits for a call still running
    DeviceCall(const DeviceCall&) = delete;
    DeviceCall& operator=(const DeviceCall&) = delete;

    // One call at a time: a call still running is waited for first.
    void Start(Call call);
    bool Running() const { return running_; }
    // False where the calls run in line (also where a background was asked for but there are no threads).
    bool background() const { return background_; }
    // The outcome of the call started last, once, when it has ended; nullopt while it runs, or
    // when there is none to take. `wait` blocks until it ends.
    std::optional<std::string> Take(bool wait);

private:
    static int RunOnThread(void* self);

    bool background_;
    bool running_ = false;
    // An SDL thread, not a std::thread: SDL keeps its error text per thread and frees it only
    // for the threads it started.
    SDL_Thread* thread_ = nullptr;
    Call call_;
    std::atomic<bool> ended_{false};
    std::string outcome_;
};

}  // namespace sdl
