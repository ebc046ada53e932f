#include "game/rotation/RotationTypes.h"

#include "game/rotation/Block.h"
#include "game/rotation/Block1.h"
#include "game/rotation/BlockControl.h"
#include "game/rotation/WalkPreview.h"

namespace game {

void RegisterRotationTypes(eng::TypeRegistry& r) {
    r.Register<Block>("Block")
        .Field("parent", &Block::parent)
        .Field("activeblock1", &Block::activeblock1)
        .Field("activeblock", &Block::activeblock)
        .Field("currentpositions", &Block::currentpositions)
        .Field("instanceid", &Block::instanceid)
        .Field("top", &Block::top)
        .Field("selected", &Block::selected);
    r.Register<Block1>("Block1")
        .Field("parent", &Block1::parent)
        .Field("activeblock1", &Block1::activeblock1)
        .Field("activeblock", &Block1::activeblock)
        .Field("currentpositions", &Block1::currentpositions)
        .Field("top", &Block1::top);
    r.Register<WalkPreview>("WalkPreview")
        .Field("mark", &WalkPreview::mark)
        .Field("next", &WalkPreview::next)
        .Field("refusedMark", &WalkPreview::refusedMark)
        .Field("hint", &WalkPreview::hint)
        .Field("highUpText", &WalkPreview::highUpText)
        .Field("blockedText", &WalkPreview::blockedText)
        .Field("hintSeconds", &WalkPreview::hintSeconds);
    r.Register<BlockControl>("BlockControl");
}

}  // namespace game
