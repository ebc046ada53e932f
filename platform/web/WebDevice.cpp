#include "platform/web/WebDevice.h"

#include <emscripten.h>

namespace web {
namespace {

// The flag follows the window's online and offline events from the moment the device is made.
EM_JS(void, WatchNetwork, (), {
    Module.cellfallOnline = navigator.onLine;
    window.addEventListener('online', function() { Module.cellfallOnline = true; });
    window.addEventListener('offline', function() { Module.cellfallOnline = false; });
});

EM_JS(int, IsOnline, (), { return Module.cellfallOnline ? 1 : 0; });

EM_JS(int, IsAndroid, (), { return /Android/i.test(navigator.userAgent) ? 1 : 0; });

// noopener: the new page gets no handle on the game's window (window.open returns null then).
EM_JS(int, OpenInNewTab, (const char* address), {
    try {
        window.open(UTF8ToString(address), '_blank', 'noopener,noreferrer');
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, HasVibration, (), {
    return typeof navigator.vibrate === 'function' && navigator.maxTouchPoints > 0 ? 1 : 0;
});

EM_JS(void, VibrateFor, (const int* pattern, int count), {
    const steps = [];
    for (let i = 0; i < count; i++) steps.push(HEAP32[(pattern >> 2) + i]);
    try {
        navigator.vibrate(steps);
    } catch (e) {
        // a browser that refuses (no gesture yet, a frame without the right) just stays still
    }
});

}  // namespace

WebDevice::WebDevice()
    : platform_(IsAndroid() ? eng::Platform::Android : eng::Platform::Other), canVibrate_(HasVibration() != 0) {
    WatchNetwork();
}

void WebDevice::Vibrate(const std::vector<int>& pattern) const {
    VibrateFor(pattern.data(), static_cast<int>(pattern.size()));
}

bool WebDevice::HasNetwork() const { return IsOnline() != 0; }

bool WebDevice::OpenAddress(const std::string& address) const { return OpenInNewTab(address.c_str()) != 0; }

}  // namespace web
