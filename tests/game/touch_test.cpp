// Swipe detection on the first touch, its class-wide subscriber lists, the diagnostic labels and
// the held fast-drop button.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineTypes.h"
#include "support/UniqueSuffix.h"
#include "engine/core/World.h"
#include "game/input/InputTypes.h"
#include "game/input/JoyButton.h"
#include "game/input/TouchController.h"

namespace {

using eng::TouchPhase;
using eng::Vec2;
using game::JoyButton;
using game::TouchController;

// Keeps what each notification delivered. It is not a component, so its entries in the subscriber
// lists stay until they are taken out, and the fixture clears the lists before it goes.
struct Receiver {
    std::vector<Vec2> swipes, ends;
    void Swipe(Vec2 v) { swipes.push_back(v); }
    void End(Vec2 v) { ends.push_back(v); }
};

// A component subscriber that never unsubscribes (its world may go without disabling it).
class Listener : public eng::Component {
public:
    // Points to a counter in the test, so the count can still be read once the component is gone.
    // It must be set before Hear is called.
    int* heard = nullptr;
    void Hear(Vec2) { ++*heard; }
};

// Sets up a controller with both labels and a receiver on both lists. The lists belong to the
// TouchController class and not to a world, so they are cleared at both ends of each test.
struct TouchTest : ::testing::Test {
    eng::TypeRegistry types;
    std::unique_ptr<eng::World> world;
    TouchController* tc = nullptr;
    eng::Label* label1 = nullptr;
    eng::Label* label2 = nullptr;
    Receiver rx;

    void SetUp() override {
        eng::RegisterEngineTypes(types);
        game::RegisterInputTypes(types);
        types.Register<Listener>("Listener");
        TouchController::ClearForTests();
        world = std::make_unique<eng::World>(types);
        label1 = world->AddComponent<eng::Label>(*world->CreateEntity("diag1"));
        label2 = world->AddComponent<eng::Label>(*world->CreateEntity("diag2"));
        tc = world->AddComponent<TouchController>(*world->CreateEntity("Touch"));
        tc->diagnosticText1 = label1;
        tc->diagnosticText2 = label2;
        tc->useDiagnostic = true;
        TouchController::SubscribeSwipe(&rx, &Receiver::Swipe);
        TouchController::SubscribeSwipeEnd(&rx, &Receiver::End);
        Frame();  // start-up
    }
    void TearDown() override {
        TouchController::ClearForTests();
        world.reset();
    }
    void Frame() {
        world->input().BeginFrame();
        world->RunFrame(1.0 / 60);
    }
    // One frame in which touch `id` reports `phase` at `at`.
    void Touch(TouchPhase phase, Vec2 at, int id = 0) {
        // The order matters: the touch is reported after BeginFrame has opened the new input frame
        // and before RunFrame, in which the controller reads it.
        world->input().BeginFrame();
        world->input().TouchEvent(id, phase, at);
        world->RunFrame(1.0 / 60);
    }
};

TEST_F(TouchTest, ASwipeNeedsASumLongerThanTwentyPixels) {
    struct Case {
        Vec2 move;
        bool swipe;
    };
    // The length of the sum decides, not one axis: (12, -16) is sqrt(144 + 256) = 20 and is no
    // swipe, while (-13, 16) is sqrt(425), about 20.6, and is one.
    const Case cases[] = {
        {{20, 0}, false}, {{12, -16}, false}, {{0, 20}, false},  // exactly 20.0 long
        {{20.5f, 0}, true}, {{-13, 16}, true}, {{0, -21}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "move (" << c.move.x << ", " << c.move.y << ")");
        // Empties the records of the previous case. The object stays at the same address, so its
        // subscriptions still hold.
        rx = {};
        Touch(TouchPhase::Began, {500, 500});
        Touch(TouchPhase::Moved, Vec2{500, 500} + c.move);
        EXPECT_EQ(rx.swipes, c.swipe ? std::vector<Vec2>{c.move} : std::vector<Vec2>{});
        // Ends where the last move left it. The end is raised with the sum in every case, also for
        // moves too short to be a swipe.
        Touch(TouchPhase::Ended, Vec2{500, 500} + c.move);
        EXPECT_EQ(rx.ends, std::vector<Vec2>{c.move});
    }
}

TEST_F(TouchTest, ATapEndsWithZeroAndNoSwipeAndLeavesTheLabelsEmpty) {
    label1->text = label2->text = "stale";
    // Only a new touch clears the old text, since no swipe follows here that would write over it.
    Touch(TouchPhase::Began, {300, 300});
    EXPECT_EQ(label1->text, "");  // a new touch clears them
    Touch(TouchPhase::Ended, {300, 300});
    EXPECT_TRUE(rx.swipes.empty());
    EXPECT_EQ(rx.ends, std::vector<Vec2>{Vec2(0, 0)});
    EXPECT_EQ(label1->text, "");
    EXPECT_EQ(label2->text, "");
}

TEST_F(TouchTest, AHeldDragRepeatsEveryFrameAndTheEndOmitsTheLastDelta) {
    Touch(TouchPhase::Began, {100, 100});
    Touch(TouchPhase::Moved, {130, 100});
    Frame();  // resting finger: a zero delta
    Frame();
    // The sum stays at (30, 0) while the finger rests, and as it is still longer than 20 the swipe
    // is raised again in each frame.
    EXPECT_EQ(rx.swipes, (std::vector<Vec2>{{30, 0}, {30, 0}, {30, 0}}));
    EXPECT_EQ(label1->text, "Swipe detected");
    EXPECT_EQ(label2->text, "(30.0, 0.0) right");
    // The finger lifts 50 further on than its last move. That step is not added, so the end
    // reports 30 and not 80.
    Touch(TouchPhase::Ended, {180, 100});
    EXPECT_EQ(rx.swipes.size(), 3u);
    EXPECT_EQ(rx.ends, std::vector<Vec2>{Vec2(30, 0)});
    EXPECT_EQ(tc->TouchMovement(), Vec2(30, 0));  // kept until the next touch begins
}

TEST_F(TouchTest, MovingBackShrinksTheSumAndTheLabelsKeepTheirLastText) {
    Touch(TouchPhase::Began, {100, 100});
    Touch(TouchPhase::Moved, {135, 98});
    EXPECT_EQ(label2->text, "(35.0, -2.0) right");
    // The labels are written only when a swipe is raised, so through this move and the next they
    // go on showing the first one.
    Touch(TouchPhase::Moved, {105, 100});  // 30 back: the sum is (5, 0)
    Touch(TouchPhase::Moved, {80, 100});   // (-20, 0): exactly 20, still no swipe
    EXPECT_EQ(rx.swipes, std::vector<Vec2>{Vec2(35, -2)});
    EXPECT_EQ(label2->text, "(35.0, -2.0) right");
    // From (100, 100) the sum is now (-21, -3), about 21.2 long, so the swipe is raised again,
    // this time to the left.
    Touch(TouchPhase::Moved, {79, 97});
    EXPECT_EQ(rx.swipes.back(), Vec2(-21, -3));
    EXPECT_EQ(label2->text, "(-21.0, -3.0) left");
}

TEST_F(TouchTest, ACancelledTouchRaisesNoEnd) {
    Touch(TouchPhase::Began, {100, 100});
    Touch(TouchPhase::Moved, {150, 100});
    Touch(TouchPhase::Cancelled, {150, 100});
    // One more frame after the cancel: the swipe is not repeated, so the touch is no longer
    // followed.
    Frame();
    EXPECT_EQ(rx.swipes.size(), 1u);
    EXPECT_TRUE(rx.ends.empty());
}

TEST_F(TouchTest, OnlyTheFirstTouchIsFollowed) {
    Touch(TouchPhase::Began, {100, 100}, 0);
    Touch(TouchPhase::Began, {600, 600}, 1);
    // Finger 1 moves 100, far over the limit, but finger 0 came first and is still down.
    Touch(TouchPhase::Moved, {700, 600}, 1);
    EXPECT_TRUE(rx.swipes.empty());
    Touch(TouchPhase::Moved, {100, 125}, 0);
    EXPECT_EQ(rx.swipes, std::vector<Vec2>{Vec2(0, 25)});
}

TEST_F(TouchTest, SwipeDiagnosticNamesTheDominantAxis) {
    struct Case {
        Vec2 v;
        const char* word;
    };
    // Sideways wins only when x is the larger in size, so (-7, -6.9) is left. Equal sizes go to up
    // or down by the sign of y, and a y of zero counts as up.
    const Case cases[] = {
        {{10, -10}, "down"}, {{10, 10}, "up"},  {{0, 0}, "up"},      {{0, -3}, "down"},
        {{-3, 2}, "left"},   {{5, 1}, "right"}, {{-0.0f, 0}, "up"},  {{-7, -6.9f}, "left"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TouchController::SwipeDiagnostic(c.v), c.word) << "(" << c.v.x << ", " << c.v.y << ")";
}

TEST_F(TouchTest, HiddenLabelsAreStillWritten) {
    EXPECT_TRUE(label1->entity().activeSelf());
    // Changed after start-up, so the hiding seen below has to come from the touch that begins
    // next.
    tc->useDiagnostic = false;
    Touch(TouchPhase::Began, {0, 0});
    EXPECT_FALSE(label1->entity().activeSelf());
    EXPECT_FALSE(label2->entity().activeSelf());
    Touch(TouchPhase::Moved, {0, 40});
    EXPECT_EQ(label1->text, "Swipe detected");
    EXPECT_EQ(label2->text, "(0.0, 40.0) up");
    EXPECT_FALSE(label2->entity().activeSelf());
}

TEST_F(TouchTest, WithALabelMissingTheDiagnosticTouchesNeither) {
    // One label is gone, so the other is neither cleared nor hidden, although the flag is now off
    // and a new touch begins.
    tc->diagnosticText2.reset();
    tc->useDiagnostic = false;
    label1->text = "kept";
    Touch(TouchPhase::Began, {0, 0});
    Touch(TouchPhase::Moved, {50, 0});
    EXPECT_EQ(rx.swipes.size(), 1u);  // detection goes on without labels
    EXPECT_EQ(label1->text, "kept");
    EXPECT_TRUE(label1->entity().activeSelf());
}

TEST_F(TouchTest, SubscriptionsAreOrderedCountedAndRemovedNewestFirst) {
    TouchController::ClearForTests();
    std::vector<std::string> calls;
    int a = 0, b = 0;
    // Makes a callback that notes its own word, so the list of calls shows both who was called and
    // in which order.
    auto say = [&calls](std::string what) { return [&calls, what](Vec2) { calls.push_back(what); }; };
    // Two lambdas cannot be compared, so a text names the method. The receiver together with that
    // text identifies a subscription when it is to be removed.
    TouchController::SubscribeSwipe(&a, say("a1"), "m");
    TouchController::SubscribeSwipe(&b, say("b"), "m");
    TouchController::SubscribeSwipe(&a, say("a2"), "m");
    TouchController::SubscribeSwipe(&a, say("a-other"), "n");
    tc->OnSwipe();
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b", "a2", "a-other"}));

    calls.clear();
    TouchController::UnsubscribeSwipe(&a, "m");  // the newest with this receiver and method
    TouchController::UnsubscribeSwipe(&b, "n");  // not there: no change
    // Swipes and ends have separate lists, so this takes nothing from the swipe list, although it
    // holds the same receiver and text.
    TouchController::UnsubscribeSwipeEnd(&a, "m");
    // Of a1, b, a2 and a-other only a2 has gone: it was the newest entry for this receiver with
    // "m".
    tc->OnSwipe();
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b", "a-other"}));

    // A receiver that subscribes one method twice is called twice; member functions are told
    // apart by their pointers.
    TouchController::ClearForTests();
    TouchController::SubscribeSwipe(&rx, &Receiver::Swipe);
    TouchController::SubscribeSwipe(&rx, &Receiver::Swipe);
    TouchController::SubscribeSwipe(&rx, &Receiver::End);
    rx = {};
    tc->OnSwipe();
    EXPECT_EQ(rx.swipes.size(), 2u);
    EXPECT_EQ(rx.ends.size(), 1u);
    // Swipe and End take the same arguments, so only the pointer's value tells which entry to
    // remove. One of the two Swipe entries goes next and the other stays.
    TouchController::UnsubscribeSwipe(&rx, &Receiver::End);
    TouchController::UnsubscribeSwipe(&rx, &Receiver::Swipe);
    rx = {};
    tc->OnSwipe();
    EXPECT_EQ(rx.swipes.size(), 1u);
    EXPECT_TRUE(rx.ends.empty());
    tc->OnSwipeEnd();  // no subscribers: nothing
    EXPECT_TRUE(rx.ends.empty());
}

TEST_F(TouchTest, ChangesMadeDuringANotificationCountFromTheNextOne) {
    TouchController::ClearForTests();
    int late = 0, selfRemoving = 0;
    TouchController::SubscribeSwipeEnd(&selfRemoving, [&](Vec2) {
        ++selfRemoving;
        // The callback takes itself off the list while it is running and uses its captures
        // afterwards, so the notification has to keep it alive until it returns.
        TouchController::UnsubscribeSwipeEnd(&selfRemoving);
        TouchController::SubscribeSwipeEnd(&late, [&late](Vec2) { ++late; });
    });
    tc->OnSwipeEnd();
    EXPECT_EQ(selfRemoving, 1);
    EXPECT_EQ(late, 0);
    // The callback that removed itself is not called again, and the one added during the first
    // round now has its first call.
    tc->OnSwipeEnd();
    EXPECT_EQ(selfRemoving, 1);
    EXPECT_EQ(late, 1);
}

TEST_F(TouchTest, SubscriptionsOfAGoneComponentAreSkippedAndDropped) {
    TouchController::ClearForTests();
    int heardA = 0, heardB = 0;
    auto* a = world->AddComponent<Listener>(*world->CreateEntity("a"));
    a->heard = &heardA;
    TouchController::SubscribeSwipe(a, &Listener::Hear);
    auto* b = world->AddComponent<Listener>(*world->CreateEntity("b"));
    // The callback itself never touches the component. Being named as the receiver is enough to
    // tie the subscription to its life.
    TouchController::SubscribeSwipe(b, [&heardB](Vec2) { ++heardB; });
    // No frame is run after this, so the very next notification must already leave the destroyed
    // component out.
    world->Destroy(&a->entity());
    tc->OnSwipe();
    EXPECT_EQ(heardA, 0);
    EXPECT_EQ(heardB, 1);

    // A world torn down disables nothing: its components' subscriptions end all the same.
    world.reset();
    world = std::make_unique<eng::World>(types);
    // The old controller went with its world, so a new one is needed to raise the event. The list
    // is class-wide and was not cleared in between.
    tc = world->AddComponent<TouchController>(*world->CreateEntity("Touch"));
    tc->OnSwipe();
    EXPECT_EQ(heardB, 1);
    int plain = 0;
    TouchController::SubscribeSwipe(&plain, [&plain](Vec2) { ++plain; });
    EXPECT_EQ(TouchController::SwipeEvent.size(), 1u);  // the gone ones were dropped
    tc->OnSwipe();
    EXPECT_EQ(plain, 1);
}

TEST_F(TouchTest, SceneDataSetsTheLabelsAndTheFlag) {
    const auto dir = std::filesystem::temp_directory_path() / ("cf_touch_scene_" + test::UniqueSuffix());
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "S.json") << R"({"entities": [
      {"name": "one", "components": [{"type": "Label", "text": "x"}]},
      {"name": "two", "components": [{"type": "Label", "text": "y"}]},
      {"name": "Touch", "components": [{"type": "TouchController",
        "diagnosticText1": "@one", "diagnosticText2": "@two", "useDiagnostic": false}]},
      {"name": "Drop", "components": [{"type": "UiRect"}, {"type": "JoyButton"}]}
    ]})";
    world->SetSceneFolder(dir);
    world->LoadSceneNow("S");
    std::filesystem::remove_all(dir);
    // The fixture's controller has useDiagnostic set, so the false checked below shows that this
    // one comes from the scene data.
    auto* loaded = world->FindComponent<TouchController>();
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->diagnosticText1);
    EXPECT_EQ(loaded->diagnosticText1->entity().name(), "one");
    EXPECT_EQ(loaded->diagnosticText2->entity().name(), "two");
    EXPECT_FALSE(loaded->useDiagnostic);
    ASSERT_NE(world->FindComponent<JoyButton>(), nullptr);
    Frame();  // start-up hides and clears both labels
    EXPECT_FALSE(loaded->diagnosticText1->entity().activeSelf());
    EXPECT_EQ(loaded->diagnosticText2->text, "");
}

// Adds the fast-drop button and a key for it to the touch fixture, so that pointer, key and swipe
// can be tried together.
struct JoyButtonTest : TouchTest {
    JoyButton* button = nullptr;
    eng::Entity* drop = nullptr;
    void SetUp() override {
        // Has to come first, because it creates the world that the lines below use.
        TouchTest::SetUp();
        world->input().SetMap(eng::InputMap::Parse(R"({"buttons": {"FastDrop": ["Space"]}})", "test input"));
        drop = world->CreateEntity("Drop");
        button = world->AddComponent<JoyButton>(*drop);
        // The button was added after the base fixture's frame, so it needs one of its own to start
        // up.
        Frame();
    }
    void Key(bool down) {
        world->input().BeginFrame();
        world->input().SetKey(eng::Key::Space, down);
        world->RunFrame(1.0 / 60);
    }
};

TEST_F(JoyButtonTest, TheFirstReleaseLetsGoThoughAnotherPointerIsDown) {
    EXPECT_FALSE(button->Pressed);
    world->PointerDown(*drop);
    // A second pointer goes down and is never lifted. Pressed is a plain flag and not a count, so
    // the first release clears it, and the next frame does not set it again.
    world->PointerDown(*drop);
    EXPECT_TRUE(button->Pressed);
    world->PointerUp(*drop);
    EXPECT_FALSE(button->Pressed);
    Frame();
    EXPECT_FALSE(button->Pressed);
}

TEST_F(JoyButtonTest, AFingerOrKeyKeptDownAfterTheLandingDoesNotPressAgain) {
    world->PointerDown(*drop);
    Frame();
    // Cleared from outside while the pointer is still down. The button may set it when a press
    // begins, but not because one is being held.
    button->Pressed = false;  // the fast-dropped piece landed
    Frame();
    EXPECT_FALSE(button->Pressed);
    world->PointerUp(*drop);

    Key(true);
    EXPECT_TRUE(button->Pressed);
    button->Pressed = false;
    // Space is still down over these two frames. Only the frame in which the key goes down presses
    // the button, so it must be let go before it can press again.
    Frame();
    Frame();
    EXPECT_FALSE(button->Pressed);
    Key(false);
    EXPECT_FALSE(button->Pressed);
    Key(true);
    EXPECT_TRUE(button->Pressed);
    Key(false);
    EXPECT_FALSE(button->Pressed);
}

TEST_F(JoyButtonTest, ATouchStartingOnTheButtonIsStillTrackedForSwipes) {
    Touch(TouchPhase::Began, {540, 200});
    // The button gets its press apart from the touch events, so taking it does not stop the
    // controller from following the same finger.
    world->PointerDown(*drop);
    Touch(TouchPhase::Moved, {600, 200});
    EXPECT_TRUE(button->Pressed);
    EXPECT_EQ(rx.swipes, std::vector<Vec2>{Vec2(60, 0)});
}

}  // namespace
