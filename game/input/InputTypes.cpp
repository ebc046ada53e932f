#include "game/input/InputTypes.h"

#include "game/input/HeldRepeat.h"
#include "game/input/JoyButton.h"
#include "game/input/TouchController.h"

namespace game {

void RegisterInputTypes(eng::TypeRegistry& r) {
    r.Register<TouchController>("TouchController")
        .Field("diagnosticText1", &TouchController::diagnosticText1)
        .Field("diagnosticText2", &TouchController::diagnosticText2)
        .Field("useDiagnostic", &TouchController::useDiagnostic);
    // Pressed is run-time state that only pointers and the game controller change: no scene sets it.
    r.Register<JoyButton>("JoyButton");
    r.Register<HeldRepeat>("HeldRepeat");
}

}  // namespace game
