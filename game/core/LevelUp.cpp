#include "game/core/LevelUp.h"

#include <string>
#include <vector>

#include "engine/core/World.h"

namespace game {

void LevelUp::OnCreate() {
    std::vector<eng::Label*> found;
    entity().GetComponentsInChildren(found, true);
    if (!found.empty()) TMPLevelText = found.front();
}

void LevelUp::OnStart() { world().Destroy(&entity(), 3.0f); }

std::string LevelUp::LevelUpText(int levelNumber) {
    std::string first = "LEVEL " + std::to_string(levelNumber);
    // Appended rather than "+" + ...: g++ 12 at -O3 warns falsely (-Wrestrict) on that form.
    std::string second = "+";
    second += std::to_string(levelNumber - 1);
    if (first.size() % 2 == 1) first = " " + first;
    if (second.size() % 2 == 1) second = " " + second;
    return first + "\n<size=60>" + second + "<size=45>pts.";
}

void LevelUp::SetLevelUpText(int levelNumber) {
    if (TMPLevelText) TMPLevelText->text = LevelUpText(levelNumber);
}

}  // namespace game
