/*
 * Writes the column header once at construction, then one text row per Frame call, with clock
 * times turned into milliseconds from the origin and absent times into a dash.
 */
#include "app/FrameLog.h"

#include <cstdio>

#include "app/FrameStep.h"
#include "app/FrameWait.h"

namespace app {

FrameLog::FrameLog(std::ostream& out, double origin) : out_(out), origin_(origin) {
    out_ << "# frame due woke input event caught presses present\n";
}

void FrameLog::Frame(long frame, const FrameWake& wake, const FrameStep& step) {
    char line[160];
    // The dash fills its column, so a row keeps eight fields and still splits on spaces when no
    // press came.
    const auto time = [this](char* at, std::size_t size, const std::optional<double>& t) {
        if (t) std::snprintf(at, size, "%.3f", Ms(*t));
        else std::snprintf(at, size, "-");
    };
    char input[32], event[32], present[32];
    time(input, sizeof input, wake.input);
    time(event, sizeof event, wake.event);
    time(present, sizeof present, step.presentedAt());
    std::snprintf(line, sizeof line, "%ld %.3f %.3f %s %s %ld %d %s\n", frame, Ms(wake.due), Ms(wake.woke), input,
                  event, wake.caughtUp, step.pressesRead(), present);
    out_ << line;
}

}  // namespace app
