// The recording a played game leaves: a script the headless runner replays to the same state.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/EngineTypes.h"
#include "engine/core/World.h"
#include "platform/common/InputRecorder.h"
#include "platform/common/InputScript.h"

namespace {

using namespace eng;

TEST(InputRecorder, WritesAReplayableScript) {
    TypeRegistry types;
    RegisterEngineTypes(types);
    World world(types);
    world.store().OpenInMemory();
    // Two entities share the name Retry. Below, a pointer action on the first is expected as a
    // plain script line and one on the second only as a remark, so a shared name alone does not
    // keep an element out of the script.
    Entity* named = world.CreateEntity("Retry");
    Entity* spaced = world.CreateEntity("Main Menu");
    Entity* twin = world.CreateEntity("Retry");

    std::ostringstream out;
    common::InputRecorder recorder(out);
    common::RecordingStart start;
    start.seed = 7;
    start.scene = "Game";
    start.file = "play.txt";
    start.store = {{"highscore", 1200}, {"music", 0}};
    recorder.Start(start);
    // Twelve calls follow and six become events. A network state or frame time is written only
    // when it differs from the one in force: the calls for frame 0 match the starting state, the
    // second 0.05 repeats the first, and so does the second network off.
    recorder.Network(0, true);
    recorder.FrameTime(0, 1.0 / 60);
    recorder.Key(0, Key::Space, true);
    recorder.FrameTime(1, 0.05);
    recorder.Touch(1, TouchPhase::Moved, {540.25f, 3.5f});
    recorder.Network(2, false);
    recorder.FrameTime(2, 0.05);
    recorder.Network(3, false);
    recorder.FrameTime(3, 1.0 / 60);
    recorder.Pointer(3, common::PointerAction::Down, world, *named);
    recorder.Pointer(3, common::PointerAction::Click, world, *spaced);
    recorder.Pointer(3, common::PointerAction::Up, world, *twin);
    recorder.Finish(4);

    const std::string text = out.str();
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "# cellfall recording (seed 7, scene Game); replay with: cellfall --headless --seed 7 --scene Game "
              "--set-store highscore=1200 --set-store music=0 --input play.txt");
    // Parsing the whole text, header and remarks included, shows that everything except the events
    // is a comment to the script reader.
    const auto events = headless::ParseInputScript(text, "play.txt");
    std::vector<std::string> lines;
    for (const auto& e : events) lines.push_back(headless::FormatEvent(e));
    EXPECT_EQ(lines, (std::vector<std::string>{"0 key Space down", "1 dt 0.05", "1 touch moved 540.25 3.5", "2 network off",
                                               "3 dt 0.016666666666666666", "3 pointer down Retry"}));
    // The frame times read back exactly: a replay runs the very same frames.
    EXPECT_EQ(events[4].a, 1.0 / 60);
    EXPECT_NE(text.find("# frame 3: click on an element the script cannot name uniquely ('Main Menu')"), std::string::npos);
    EXPECT_NE(text.find("# frame 3: pointer up on an element the script cannot name uniquely ('Retry')"), std::string::npos);
    // Frames 0 to 3 were played, so Finish gets the count 4, not the last index.
    EXPECT_NE(text.find("add --frames 4"), std::string::npos);
}

TEST(InputRecorder, APlayThatStartsOfflineSaysSoAndWhenTheNetworkComes) {
    std::ostringstream out;
    common::InputRecorder recorder(out);
    common::RecordingStart start;
    start.offline = true;
    recorder.Start(start);
    // This repeats the offline start and must leave no line, just as frame 6 repeats frame 5. One
    // event remains.
    recorder.Network(0, false);
    recorder.Network(5, true);
    recorder.Network(6, true);
    const std::string text = out.str();
    EXPECT_NE(text.substr(0, text.find('\n')).find(" --offline "), std::string::npos) << text;
    const auto events = headless::ParseInputScript(text, "play.txt");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(headless::FormatEvent(events[0]), "5 network on");
}

}  // namespace
