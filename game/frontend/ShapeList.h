#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"

namespace game {

class Shape;

// Holds a list of piece templates set in the scene.
class ShapeList : public eng::Component {
public:
    std::vector<eng::Ref<Shape>> ShapeLists;
};

}  // namespace game
