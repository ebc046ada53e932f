#pragma once
#include "engine/core/Component.h"
#include "engine/core/Entity.h"

namespace game {

class Shape;

// Keeps one piece aside at half size and gives it back.
class Holder final : public eng::Component {
public:
    eng::Ref<eng::Entity> holderXform;
    eng::Ref<Shape> heldShape;
    bool canRelease = false;

    void Catch(Shape* shape);
    Shape* Release();

private:
    float scale_ = 0.5f;
};

}  // namespace game
