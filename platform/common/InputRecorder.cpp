#include "platform/common/InputRecorder.h"

#include "engine/core/World.h"

namespace common {
namespace {

const char* PhaseWord(eng::TouchPhase phase) {
    switch (phase) {
        case eng::TouchPhase::Began: return "began";
        case eng::TouchPhase::Moved: return "moved";
        case eng::TouchPhase::Stationary: return "stationary";
        case eng::TouchPhase::Ended: return "ended";
        case eng::TouchPhase::Cancelled: return "cancelled";
    }
    // Reached only by a value outside the enumerators; the switch has no default, so the function
    // still needs a return here.
    return "cancelled";
}

// Script names are one word of printable ASCII without '#'.
bool ScriptCanName(const std::string& name) {
    if (name.empty()) return false;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F || c == '#') return false;
    }
    return true;
}

}  // namespace

void InputRecorder::Start(const RecordingStart& start) {
    out_ << "# cellfall recording (seed " << start.seed << ", scene " << start.scene << "); replay with: cellfall --headless --seed "
         << start.seed << " --scene " << start.scene;
    for (const auto& [key, value] : start.store) out_ << " --set-store " << key << '=' << value;
    if (start.offline) out_ << " --offline";
    reachable_ = !start.offline;
    if (start.adDelay != 1.0) out_ << " --ad-delay " << start.adDelay;
    if (!start.date.empty()) out_ << " --date " << start.date;
    out_ << " --input " << (start.file.empty() ? "FILE" : start.file) << '\n';
    for (const auto& [button, keys] : start.keys) {
        headless::ScriptEvent e;
        e.verb = headless::Verb::Keys;
        e.name = button;
        // Appended piece by piece: GCC 12 at -O3 wrongly warns about `"literal" + std::string`.
        for (eng::Key k : keys) {
            if (!e.word.empty()) e.word += ' ';
            e.word += eng::KeyName(k);
        }
        Write(e);
    }
    out_.flush();
}

void InputRecorder::FrameTime(long frame, double seconds) {
    // Events only mark the stream as dirty, so a frame with many of them costs one flush, made at
    // the start of the next frame.
    if (unflushed_) {
        out_.flush();
        unflushed_ = false;
    }
    // Frame times 1/60, 1/60, 0.05, 1/60 give two dt lines, at the third and fourth frames: the
    // first two equal the length a replay starts with.
    if (seconds == lastFrameTime_) return;
    lastFrameTime_ = seconds;
    headless::ScriptEvent e;
    e.frame = frame;
    e.verb = headless::Verb::Dt;
    e.a = seconds;
    Write(e);
}

void InputRecorder::Network(long frame, bool reachable) {
    if (reachable == reachable_) return;
    reachable_ = reachable;
    headless::ScriptEvent e;
    e.frame = frame;
    e.verb = headless::Verb::Network;
    e.word = reachable ? "on" : "off";
    Write(e);
}

void InputRecorder::Key(long frame, eng::Key key, bool down) {
    headless::ScriptEvent e;
    e.frame = frame;
    e.verb = headless::Verb::Key;
    e.name = std::string(eng::KeyName(key));
    e.word = down ? "down" : "up";
    Write(e);
}

void InputRecorder::Touch(long frame, eng::TouchPhase phase, eng::Vec2 at) {
    headless::ScriptEvent e;
    e.frame = frame;
    e.verb = headless::Verb::Touch;
    e.word = PhaseWord(phase);
    e.a = at.x;
    e.b = at.y;
    Write(e);
}

void InputRecorder::Pointer(long frame, PointerAction action, const eng::World& world, const eng::Entity& element) {
    const char* what = action == PointerAction::Down ? "pointer down" : action == PointerAction::Up ? "pointer up" : "click";
    // A replay finds the element by name: a name it cannot write, or one that finds another
    // element first, would make the replay press something else.
    if (!ScriptCanName(element.name()) || world.FindByName(element.name()) != &element) {
        Note(frame, std::string(what) + " on an element the script cannot name uniquely ('" + element.name() + "')");
        return;
    }
    headless::ScriptEvent e;
    e.frame = frame;
    e.name = element.name();
    if (action == PointerAction::Click) {
        e.verb = headless::Verb::Click;
    } else {
        e.verb = headless::Verb::Pointer;
        e.word = action == PointerAction::Down ? "down" : "up";
    }
    Write(e);
}

void InputRecorder::Focus(long frame) {
    headless::ScriptEvent e;
    e.frame = frame;
    e.verb = headless::Verb::Focus;
    e.word = "lost";
    Write(e);
}

void InputRecorder::AdClose(long frame) {
    headless::ScriptEvent e;
    e.frame = frame;
    e.verb = headless::Verb::Ad;
    e.name = "close";
    Write(e);
}

void InputRecorder::Note(long frame, const std::string& what) {
    std::string line;
    for (const char c : what) line += (c == '\n' || c == '\r') ? ' ' : c;
    out_ << "# frame " << frame - frameOffset_ << ": " << line << '\n';
    unflushed_ = true;
}

void InputRecorder::Finish(long framesRun) {
    // The length is known only now, after the command line at the top has been written, so it goes
    // into a comment at the end.
    out_ << "# the play ran " << framesRun << " frames: add --frames " << framesRun
         << " to the replay to stop where it stopped\n";
    out_.flush();
}

void InputRecorder::Restart(long firstFrame) {
    frameOffset_ = firstFrame;
    lastFrameTime_ = kReplayFrameTime;
    reachable_ = true;
}

void InputRecorder::Event(headless::ScriptEvent e) { Write(e); }

void InputRecorder::Write(headless::ScriptEvent e) {
    e.frame -= frameOffset_;
    out_ << headless::FormatEvent(e) << '\n';
    unflushed_ = true;
}

}  // namespace common
