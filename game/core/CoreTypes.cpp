#include "game/core/CoreTypes.h"

#include "game/core/Board.h"
#include "game/core/GameController.h"
#include "game/core/Ghost.h"
#include "game/core/Holder.h"
#include "game/core/LevelUp.h"
#include "game/core/ParticlePlayer.h"
#include "game/core/ScoreManager.h"
#include "game/core/Shape.h"
#include "game/core/Spawner.h"

namespace game {

void RegisterCoreTypes(eng::TypeRegistry& r) {
    r.Register<ParticlePlayer>("ParticlePlayer");
    r.Register<Shape>("Shape")
        .Field("shapeobj", &Shape::shapeobj)
        .Field("rtobj", &Shape::rtobj)
        .Field("rt1obj", &Shape::rt1obj)
        .Field("rt2obj", &Shape::rt2obj)
        .Field("rt3obj", &Shape::rt3obj)
        .Field("rt4obj", &Shape::rt4obj)
        .Field("canRotate", &Shape::canRotate)
        .Field("currentposition", &Shape::currentposition)
        .Field("queueOffset", &Shape::queueOffset)
        .Field("movementSpeed", &Shape::movementSpeed)
        .Field("top", &Shape::top);
    r.Register<Board>("Board")
        .Field("rowGlowFx", &Board::rowGlowFx)
        .Field("emptySprite", &Board::emptySprite)
        .Field("height", &Board::height)
        .Field("width", &Board::width)
        .Field("header", &Board::header);
    r.Register<Spawner>("Spawner")
        .Field("allShapes", &Spawner::allShapes)
        .Field("shapel", &Spawner::shapel)
        .Field("queuedXforms", &Spawner::queuedXforms)
        .Field("spawnFx", &Spawner::spawnFx);
    r.Register<ScoreManager>("ScoreManager")
        .Field("highscore", &ScoreManager::highscore)
        .Field("linesPerLevel", &ScoreManager::linesPerLevel)
        .Field("linesText", &ScoreManager::linesText)
        .Field("levelText", &ScoreManager::levelText)
        .Field("scoreText", &ScoreManager::scoreText)
        .Field("hscoreText", &ScoreManager::hscoreText)
        .Field("scoreText1", &ScoreManager::scoreText1)
        .Field("hscoreText1", &ScoreManager::hscoreText1)
        .Field("hslabel", &ScoreManager::hslabel)
        .Field("hsborder", &ScoreManager::hsborder)
        .Field("levelUpFx", &ScoreManager::levelUpFx);
    r.Register<LevelUp>("LevelUp").Field("TMPLevelText", &LevelUp::TMPLevelText);
    r.Register<Ghost>("Ghost").Field("color", &Ghost::color).Field("cellSprite", &Ghost::cellSprite);
    r.Register<Holder>("Holder").Field("holderXform", &Holder::holderXform).Field("canRelease", &Holder::canRelease);
    r.Register<GameController>("GameController")
        .Field("dropInterval", &GameController::dropInterval)
        .Field("keyRepeatRateLeftRight", &GameController::keyRepeatRateLeftRight)
        .Field("keyRepeatRateDown", &GameController::keyRepeatRateDown)
        .Field("keyRepeatRateRotate", &GameController::keyRepeatRateRotate)
        .Field("swipeRepeatRateLeftRight", &GameController::swipeRepeatRateLeftRight)
        .Field("swipeRepeatRateDown", &GameController::swipeRepeatRateDown)
        .Field("pausePanel", &GameController::pausePanel)
        .Field("gameOverPanel", &GameController::gameOverPanel)
        .Field("gameOverFx", &GameController::gameOverFx)
        .Field("downPanel", &GameController::downPanel)
        .Field("rightPanel", &GameController::rightPanel)
        .Field("leftPanel", &GameController::leftPanel)
        .Field("rotatePanel", &GameController::rotatePanel)
        .Field("cupbest", &GameController::cupbest)
        .Field("rewardText", &GameController::rewardText)
        .Field("overNote", &GameController::overNote)
        .Field("noVideoText", &GameController::noVideoText)
        .Field("noRewardText", &GameController::noRewardText)
        .Field("rateText", &GameController::rateText)
        .Operation("MoveLeft", &GameController::MoveLeft)
        .Operation("MoveRight", &GameController::MoveRight)
        .Operation("MoveDown", &GameController::MoveDown)
        .Operation("HardDrop", &GameController::HardDrop)
        .Operation("TogglePause", &GameController::TogglePause)
        .Operation("Hold", &GameController::Hold)
        .Operation("Turn", &GameController::Turn)
        .Operation("HomeButton", &GameController::HomeButton)
        .Operation("HomeButtonReward", &GameController::HomeButtonReward)
        .Operation("Restart", &GameController::Restart)
        .Operation("RestartReward", &GameController::RestartReward)
        .Operation("RateButton", &GameController::RateButton);
}

}  // namespace game
