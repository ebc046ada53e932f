#include "game/frontend/FrontendTypes.h"

#include "game/core/GameController.h"
#include "game/core/Shape.h"
#include "game/frontend/ButtonController.h"
#include "game/frontend/IconToggle.h"
#include "game/frontend/KeyBindings.h"
#include "game/frontend/Lesson.h"
#include "game/frontend/LessonButton.h"
#include "game/frontend/PointerScript.h"
#include "game/frontend/ScoreTable.h"
#include "game/frontend/ScreenFader.h"
#include "game/frontend/SettingsPanel.h"
#include "game/frontend/ShapeList.h"
#include "game/frontend/SoundManager.h"
#include "game/frontend/StarRotate.h"
#include "game/frontend/Statistics.h"
#include "game/frontend/TimedNote.h"
#include "game/frontend/WatchBar.h"

namespace game {

void RegisterFrontendTypes(eng::TypeRegistry& r) {
    r.Register<IconToggle>("IconToggle")
        .Field("iconTrue", &IconToggle::iconTrue)
        .Field("iconFalse", &IconToggle::iconFalse)
        .Field("defaultIconState", &IconToggle::defaultIconState);
    // The controller's switch icon is this folder's widget, which the core does not know: its
    // field is bound here, once the core has registered the controller.
    if (r.Find<GameController>())
        r.Extend<GameController>().Field("rotateIconToggle", &GameController::rotateIconToggle);
    r.Register<SoundManager>("SoundManager")
        .Field("musicEnabled", &SoundManager::musicEnabled)
        .Field("fxEnabled", &SoundManager::fxEnabled)
        .Field("musicVolume", &SoundManager::musicVolume)
        .Field("fxVolume", &SoundManager::fxVolume)
        .Field("clearRowSound", &SoundManager::clearRowSound)
        .Field("moveSound", &SoundManager::moveSound)
        .Field("rotateSound", &SoundManager::rotateSound)
        .Field("movedownSound", &SoundManager::movedownSound)
        .Field("dropSound", &SoundManager::dropSound)
        .Field("gameOverSound", &SoundManager::gameOverSound)
        .Field("errorSound", &SoundManager::errorSound)
        .Field("holdSound", &SoundManager::holdSound)
        .Field("bestscoreSound", &SoundManager::bestscoreSound)
        .Field("musicSource", &SoundManager::musicSource)
        .Field("musicClips", &SoundManager::musicClips)
        .Field("vocalClips", &SoundManager::vocalClips)
        .Field("gameOverVocalClip", &SoundManager::gameOverVocalClip)
        .Field("levelUpVocalClip", &SoundManager::levelUpVocalClip)
        .Field("musicIconToggle", &SoundManager::musicIconToggle)
        .Field("fxIconToggle", &SoundManager::fxIconToggle)
        .Operation("ToggleMusic", &SoundManager::ToggleMusic)
        .Operation("ToggleFx", &SoundManager::ToggleFx);
    r.Register<SettingsPanel>("SettingsPanel")
        .Field("panel", &SettingsPanel::panel)
        .Field("keysPanel", &SettingsPanel::keysPanel)
        .Field("musicText", &SettingsPanel::musicText)
        .Field("fxText", &SettingsPanel::fxText)
        .Field("delayText", &SettingsPanel::delayText)
        .Field("intervalText", &SettingsPanel::intervalText)
        .Field("ghostText", &SettingsPanel::ghostText)
        .Field("startLevelText", &SettingsPanel::startLevelText)
        .Field("musicVolumeText", &SettingsPanel::musicVolumeText)
        .Field("fxVolumeText", &SettingsPanel::fxVolumeText)
        .Field("vibrateText", &SettingsPanel::vibrateText)
        .Operation("Open", &SettingsPanel::Open)
        .Operation("Close", &SettingsPanel::Close)
        .Operation("OpenKeys", &SettingsPanel::OpenKeys)
        .Operation("CloseKeys", &SettingsPanel::CloseKeys)
        .Operation("DelayDown", &SettingsPanel::DelayDown)
        .Operation("DelayUp", &SettingsPanel::DelayUp)
        .Operation("IntervalDown", &SettingsPanel::IntervalDown)
        .Operation("IntervalUp", &SettingsPanel::IntervalUp)
        .Operation("ToggleGhost", &SettingsPanel::ToggleGhost)
        .Operation("StartLevelDown", &SettingsPanel::StartLevelDown)
        .Operation("StartLevelUp", &SettingsPanel::StartLevelUp)
        .Operation("MusicVolumeDown", &SettingsPanel::MusicVolumeDown)
        .Operation("MusicVolumeUp", &SettingsPanel::MusicVolumeUp)
        .Operation("FxVolumeDown", &SettingsPanel::FxVolumeDown)
        .Operation("FxVolumeUp", &SettingsPanel::FxVolumeUp)
        .Operation("ToggleVibration", &SettingsPanel::ToggleVibration);
    r.Register<KeyBindings>("KeyBindings")
        .Field("rowWidth", &KeyBindings::rowWidth)
        .Field("rowHeight", &KeyBindings::rowHeight)
        .Field("firstRowY", &KeyBindings::firstRowY)
        .Field("rowSpacing", &KeyBindings::rowSpacing)
        .Field("area", &KeyBindings::area)
        .Field("fontSize", &KeyBindings::fontSize)
        .Operation("ResetKeys", &KeyBindings::ResetKeys);
    r.Register<ScoreTable>("ScoreTable")
        .Field("cells", &ScoreTable::cells)
        .Field("emptyText", &ScoreTable::emptyText)
        .Field("panel", &ScoreTable::panel)
        .Field("statistics", &ScoreTable::statistics)
        .Field("enterGame", &ScoreTable::enterGame)
        .Field("markColor", &ScoreTable::markColor)
        .Operation("Open", &ScoreTable::Open)
        .Operation("Close", &ScoreTable::Close);
    r.Register<Statistics>("Statistics").Field("values", &Statistics::values);
    r.Register<BindingRow>("BindingRow").Operation("Listen", &BindingRow::Listen).Operation("ListenToAdd", &BindingRow::ListenToAdd);
    r.Register<ButtonController>("ButtonController")
        .Field("Loading", &ButtonController::Loading)
        .Field("rturn", &ButtonController::rturn)
        .Field("musiclabel", &ButtonController::musiclabel)
        .Field("fxlabel", &ButtonController::fxlabel)
        .Field("rateNote", &ButtonController::rateNote)
        .Field("rateText", &ButtonController::rateText)
        .Operation("PlayButton", &ButtonController::PlayButton)
        .Operation("RateButton", &ButtonController::RateButton)
        .Operation("rt100", &ButtonController::rt100)
        .Operation("rt101", &ButtonController::rt101)
        .Operation("rt102", &ButtonController::rt102)
        .Operation("rt103", &ButtonController::rt103)
        .Operation("rt104", &ButtonController::rt104)
        .Operation("rt105", &ButtonController::rt105);
    r.Register<PointerScript>("PointerScript").Field("rspeed", &PointerScript::rspeed).Field("rtobj", &PointerScript::rtobj);
    r.Register<StarRotate>("StarRotate").Field("speed", &StarRotate::speed);
    r.Register<ScreenFader>("ScreenFader")
        .Field("startAlpha", &ScreenFader::startAlpha)
        .Field("targetAlpha", &ScreenFader::targetAlpha)
        .Field("delay", &ScreenFader::delay)
        .Field("timeToFade", &ScreenFader::timeToFade);
    r.Register<ShapeList>("ShapeList").Field("ShapeLists", &ShapeList::ShapeLists);
    r.Register<Lesson>("Lesson")
        .Field("panel", &Lesson::panel)
        .Field("steps", &Lesson::steps)
        .Field("touchSteps", &Lesson::touchSteps)
        .Field("padSteps", &Lesson::padSteps)
        .Field("dodge", &Lesson::dodge)
        .Field("readSeconds", &Lesson::readSeconds)
        .Field("waitPrompt", &Lesson::waitPrompt)
        .Operation("Skip", &Lesson::Skip);
    r.Register<TimedNote>("TimedNote").Field("text", &TimedNote::text).Field("seconds", &TimedNote::seconds).Operation("Show", &TimedNote::Show);
    r.Register<LessonButton>("LessonButton").Operation("HowToPlay", &LessonButton::HowToPlay);
    r.Register<WatchBar>("WatchBar")
        .Field("bar", &WatchBar::bar)
        .Field("endPanel", &WatchBar::endPanel)
        .Field("speedText", &WatchBar::speedText)
        .Field("pauseText", &WatchBar::pauseText)
        .Field("endText", &WatchBar::endText);
    r.Register<BestGameOffer>("BestGameOffer").Operation("Watch", &BestGameOffer::Watch);
}

}  // namespace game
