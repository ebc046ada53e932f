// The first game's lesson: four prompts left one by one as the player does what each asks and a
// page to read, skippable, shown once, reachable again from the menu, and never a change to the game itself.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include <unistd.h>
#include <string>

#include "Scenario.h"
#include "support/UniqueSuffix.h"
#include "engine/ui/Ui.h"
#include "game/core/GameController.h"
#include "game/core/Shape.h"
#include "game/frontend/Lesson.h"

namespace {

nlohmann::json LessonOf(app::HeadlessSession& s) { return s.Dump()["game"]["lesson"]; }

// The prompt elements, found through the lesson: a hidden one is not found by name.
bool PromptShown(eng::World& w, std::size_t i) { return w.FindComponent<game::Lesson>()->steps.at(i)->activeSelf(); }
bool PanelShown(eng::World& w) { return w.FindComponent<game::Lesson>()->panel->activeSelf(); }

int StepOf(app::HeadlessSession& s) {
    const nlohmann::json l = LessonOf(s);
    return l.is_null() ? 0 : l["step"].get<int>();
}

TEST(Lesson, TheFirstGameTeachesMoveWalkDropHoldAndTheRestThenNeverAgain) {
    const auto store = std::filesystem::temp_directory_path() / ("cellfall-lesson-" + test::UniqueSuffix());
    std::filesystem::remove_all(store);
    auto o = scenario::GameOptions();
    o.storeDir = store.string();
    {
        scenario::Game g("", o);
        g.To(5);
        EXPECT_EQ(StepOf(*g.session), 1);
        EXPECT_EQ(LessonOf(*g.session)["of"], 5);
        ASSERT_TRUE(PanelShown(g.world()));
        EXPECT_TRUE(PromptShown(g.world(), 0));
        EXPECT_FALSE(PromptShown(g.world(), 1));
        g.To(60);
        EXPECT_EQ(StepOf(*g.session), 1) << "falling alone is no move";

        g.session->Add("60 tap MoveLeft\n");
        g.To(63);
        EXPECT_EQ(StepOf(*g.session), 2);
        EXPECT_FALSE(PromptShown(g.world(), 0));
        // While the piece is in the top rows the card stays, Skip and all, and says to wait.
        const auto* lesson = g.world().FindComponent<game::Lesson>();
        EXPECT_TRUE(PanelShown(g.world()));
        EXPECT_TRUE(lesson->waitPrompt->activeSelf()) << "a wait line while the walk would be refused";
        EXPECT_FALSE(PromptShown(g.world(), 1)) << "no walk prompt while the piece is in the top rows";
        EXPECT_TRUE(g.world().FindByName("LessonSkipButton"));

        // Down into the rows where the cell can walk, then one walk step.
        g.session->Add("63 move 0 -10\n66 tap ToggleRotation\n");
        g.To(65);
        EXPECT_TRUE(PromptShown(g.world(), 1)) << "the walk prompt once a step can be made";
        EXPECT_FALSE(lesson->waitPrompt->activeSelf());
        g.To(70);
        EXPECT_EQ(StepOf(*g.session), 3);

        g.session->Add("70 key Space down\n");
        g.To(150);
        g.session->Add("150 key Space up\n");
        g.To(152);
        EXPECT_EQ(StepOf(*g.session), 4) << "a landing ends the drop prompt";

        g.session->Add("152 tap Hold\n");
        g.To(155);
        EXPECT_EQ(StepOf(*g.session), 5) << "the page of hard drop, scoring and levels";
        EXPECT_TRUE(PromptShown(g.world(), 4));
        EXPECT_TRUE(PanelShown(g.world()));

        g.session->Add("160 tap HardDrop\n");
        g.To(162);
        EXPECT_EQ(StepOf(*g.session), 0);
        EXPECT_FALSE(PanelShown(g.world()));
        EXPECT_EQ(g.world().store().Get(game::Lesson::kDoneKey), 1);
    }
    scenario::Game again("", o);
    again.To(1);
    EXPECT_TRUE(LessonOf(*again.session).is_null());
    EXPECT_FALSE(PanelShown(again.world()));
    std::filesystem::remove_all(store);
}

// Without a hard drop (a touch player has none) the last page goes after its while.
TEST(Lesson, TheLastPageGoesByItselfAfterAWhile) {
    scenario::Game g("60 tap MoveLeft\n63 move 0 -10\n66 tap ToggleRotation\n70 key Space down\n150 key Space up\n"
                     "152 tap Hold\n");
    g.To(155);
    ASSERT_EQ(StepOf(*g.session), 5);
    const float wait = g.world().FindComponent<game::Lesson>()->readSeconds;
    g.To(155 + static_cast<long>(wait * 60) - 10);
    EXPECT_EQ(StepOf(*g.session), 5);
    g.To(155 + static_cast<long>(wait * 60) + 10);
    EXPECT_EQ(StepOf(*g.session), 0);
    EXPECT_EQ(g.world().store().Get(game::Lesson::kDoneKey), 1);
}

TEST(Lesson, TheSkipButtonAndEnterEndItForGood) {
    for (const char* skip : {"10 click LessonSkipButton\n", "10 key Enter down\n11 key Enter up\n"}) {
        SCOPED_TRACE(skip);
        scenario::Game g(skip);
        g.To(10);
        EXPECT_EQ(StepOf(*g.session), 1);
        g.To(12);
        EXPECT_EQ(StepOf(*g.session), 0);
        EXPECT_FALSE(PanelShown(g.world()));
        EXPECT_EQ(g.world().store().Get(game::Lesson::kDoneKey), 1);
    }
}

TEST(Lesson, HowToPlayInTheMenuStartsAGameWithTheLessonAgain) {
    auto o = scenario::GameOptions();
    o.scene = "Menu";
    o.setStore = {{"lesson_done", 1}};
    auto s = scenario::Start("5 click HowToPlayButton\n", o);
    s->Run(8);
    ASSERT_EQ(s->world().SceneName(), "Game");
    EXPECT_EQ(StepOf(*s), 1);
    EXPECT_EQ(s->world().store().Get(game::Lesson::kDoneKey), 0);
}

// The lesson only watches: the same input gives the same game with and without it.
TEST(Lesson, TheGameUnderTheLessonIsTheSameGame) {
    const std::string play =
        "20 tap MoveLeft\n40 tap MoveLeft\n90 move 0 -8\n95 tap ToggleRotation\n100 key Space down\n200 key Space up\n"
        "230 tap Hold\n260 tap MoveRight\n300 key Down down\n420 key Down up\n";
    auto shown = scenario::WithEffects(3);
    auto hidden = scenario::WithEffects(3);
    hidden.setStore.push_back({"lesson_done", 1});
    scenario::Game a(play, shown), b(play, hidden);
    for (long f : {30L, 120L, 250L, 500L}) {
        a.To(f);
        b.To(f);
        nlohmann::json da = a.session->Dump(), db = b.session->Dump();
        da["game"].erase("lesson");
        db["game"].erase("lesson");
        EXPECT_EQ(da["game"], db["game"]) << "frame " << f;
        EXPECT_EQ(da["sounds"], db["sounds"]) << "frame " << f;
    }
}

}  // namespace

namespace {

// Whether the lesson's card covers a cell of the falling piece on screen.
bool CardCoversThePiece(eng::World& w) {
    const auto* lesson = w.FindComponent<game::Lesson>();
    const eng::Entity* card = lesson->panel.get();
    const auto* camera = w.FindComponent<eng::Camera>();
    const auto* gc = scenario::Controller(w);
    if (!card->activeSelf() || !gc->activeShape) return false;
    const eng::Vec2 c = card->Position().xy(), half = card->GetComponent<eng::UiRect>()->size * (card->LossyScale() / 2);
    for (const eng::Entity* cell : gc->activeShape->entity().children()) {
        const eng::Vec2 at = camera->WorldToCanvas(cell->Position());
        const float r = camera->pixelsPerUnit / 2;
        if (std::abs(at.x - c.x) < half.x + r && std::abs(at.y - c.y) < half.y + r) return true;
    }
    return false;
}

TEST(Lesson, ThePromptsNameWhatThePlayersLastPressWasMadeWith) {
    scenario::Game g("10 touch began 500 500\n11 touch ended 500 500\n20 key PadUp down\n21 key PadUp up\n"
                     "30 key F1 down\n31 key F1 up\n");
    const auto* lesson = g.world().FindComponent<game::Lesson>();
    const struct {
        long frame;
        const char* kind;
        const std::vector<eng::Ref<eng::Entity>>* prompts;
    } checks[] = {{5, "keys", &lesson->steps}, {12, "touch", &lesson->touchSteps}, {22, "pad", &lesson->padSteps},
                  {32, "keys", &lesson->steps}};
    for (const auto& c : checks) {
        g.To(c.frame);
        EXPECT_EQ(std::string(lesson->promptKind()), c.kind) << "frame " << c.frame;
        for (const auto* list : {&lesson->steps, &lesson->touchSteps, &lesson->padSteps})
            EXPECT_EQ(list->at(0)->activeSelf(), list == c.prompts) << "frame " << c.frame << ", " << c.kind;
        EXPECT_EQ(StepOf(*g.session), 1) << "a press that moves nothing leaves the first step up";
    }
}

TEST(Lesson, TheCardNeverCoversTheFallingPieceAndHidesWhilePaused) {
    // The piece put down the field under the card's first place, then under its second one.
    scenario::Game g("40 move 0 -6\n70 move 0 -8\n100 move 0 -6\n130 press Pause\n131 release Pause\n");
    bool moved = false;
    const eng::Vec2 first = g.world().FindComponent<game::Lesson>()->panel->Position().xy();
    for (long f = 20; f < 130; ++f) {
        g.To(f);
        EXPECT_FALSE(CardCoversThePiece(g.world())) << "frame " << f;
        moved = moved || g.world().FindComponent<game::Lesson>()->panel->Position().xy() != first;
    }
    EXPECT_TRUE(moved) << "the card never had to step aside";
    g.To(133);
    ASSERT_TRUE(g.gc->isPaused);
    EXPECT_FALSE(PanelShown(g.world()));
    EXPECT_EQ(StepOf(*g.session), 1);
}

}  // namespace
