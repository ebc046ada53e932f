// The vibration: a landing, a clear, a level up and game over each vibrate on a device that can,
// switched in the settings (on by default there, a stored 0 keeps it off); a device without a
// motor gets nothing, and its settings have no vibration row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scenario.h"
#include "engine/device/Device.h"
#include "engine/ui/Ui.h"

namespace {

// A phone's browser, as far as the game can tell: it can vibrate, and says what it was asked.
class Motor final : public eng::DeviceSystem {
public:
    eng::Platform RunningPlatform() const override { return eng::Platform::Android; }
    bool HasNetwork() const override { return false; }
    bool OpenAddress(const std::string&) const override { return false; }
    bool CanVibrate() const override { return true; }
    void Vibrate(const std::vector<int>& pattern) const override { felt.push_back(pattern); }
    mutable std::vector<std::vector<int>> felt;
};

headless::Options MenuOptions() {
    auto o = scenario::GameOptions();
    o.scene = "Menu";
    return o;
}

TEST(Haptics, LandingsClearsLevelUpsAndGameOverVibrateWhereTheDeviceCan) {
    Motor motor;
    // Hard drops until the stack reaches the top: every landing ticks, and the last one ends it.
    std::string script;
    for (int f = 40; f < 2400; f += 40) script += std::to_string(f) + " tap HardDrop\n";
    scenario::Game g(script);
    g.world().device().SetSystem(&motor);
    g.To(2400);
    ASSERT_TRUE(g.gc->gameOver());
    ASSERT_GE(motor.felt.size(), 2U);
    EXPECT_EQ(motor.felt.front(), (std::vector<int>{12})) << "a landing";
    EXPECT_EQ(motor.felt.back(), (std::vector<int>{250})) << "game over";

    // Two rows cleared by one landing: the bottom rows full but for a square's two columns.
    Motor clears;
    std::string rows;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x)
            if (x != 4 && x != 5) rows += "0 cell " + std::to_string(x) + " " + std::to_string(y) + "\n";
    scenario::Game c(rows + "0 spawn ShapeO\n0 move 0 -23\n5 tap MoveDown\n");
    c.world().device().SetSystem(&clears);
    c.To(20);
    ASSERT_EQ(clears.felt.size(), 1U);
    EXPECT_EQ(clears.felt.back(), (std::vector<int>{35})) << "a clear, not a plain landing";
}

TEST(Haptics, AStoredOffOrADeviceWithoutAMotorKeepsStill) {
    Motor motor;
    auto off = scenario::WithEffects();
    off.setStore.push_back({"kayit_vibrate", 0});
    scenario::Game quiet("40 tap HardDrop\n", off);
    quiet.world().device().SetSystem(&motor);
    quiet.To(80);
    EXPECT_TRUE(motor.felt.empty());

    scenario::Game desktop("40 tap HardDrop\n");
    desktop.To(80);
    EXPECT_EQ(desktop.world().device().VibrationCount(), 0U);
}

TEST(Haptics, TheSettingsSwitchIsOnByDefaultWhereTheDeviceCanAndAbsentElsewhere) {
    Motor motor;
    auto phone = scenario::Start("0 click SettingsButton\n", MenuOptions());
    phone->world().device().SetSystem(&motor);
    phone->Run(3);
    eng::World& w = phone->world();
    const auto text = [&] { return w.FindByName("SettingsVibrationText")->GetComponent<eng::Label>()->text; };
    EXPECT_EQ(text(), "Vibration: on");
    phone->Add(std::to_string(w.FramesRun()) + " click SettingsVibration\n");
    phone->Run(2);
    EXPECT_EQ(text(), "Vibration: off");
    EXPECT_EQ(w.store().Get("kayit_vibrate", -1), 0);

    auto desktop = scenario::Start("0 click SettingsButton\n", MenuOptions());
    desktop->Run(3);
    ASSERT_TRUE(desktop->world().FindByName("SettingsGhost"));
    EXPECT_FALSE(desktop->world().FindByName("SettingsVibration")) << "no row for a motor the device lacks";
}

}  // namespace
