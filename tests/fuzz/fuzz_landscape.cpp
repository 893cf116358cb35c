// Untrusted landscape property lists: every node they make is flattened,
// bounded, triangulated and streamed past a camera sweeping the level.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "GameEngineCamera.h"
#include "GameEngineLandscape.h"
#include "GameEngineLandscapeDelegate.h"
#include "GameEngineLandscapeShapeBezier.h"
#include "GameEngineLandscapeShapeNode.h"
#include "GameEngineLandscapeSprite.h"

namespace {

// Creation and removal must alternate for every node.
struct Balance : GameEngineLandscapeDelegate {
    void created(GameEngineLandscapeNode* n) {
        if (n->userData()) std::abort();
        n->setUserData(n);
    }
    void removed(GameEngineLandscapeNode* n) {
        if (!n->userData()) std::abort();
        n->setUserData(nullptr);
    }
    void landscapeCreateShapeBezier(GameEngineLandscapeShapeBezier* s) override { created(s); }
    void landscapeCreateSprite(GameEngineLandscapeSprite* s) override { created(s); }
    void landscapeRemoveShapeBezier(GameEngineLandscapeShapeBezier* s) override { removed(s); }
    void landscapeRemoveSprite(GameEngineLandscapeSprite* s) override { removed(s); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    NSLogCapture quiet;
    auto* dict = NSCast<NSDictionary>(NSPropertyListSerialization::propertyListWithData(data, size, nullptr));
    if (!dict) return 0;
    Balance balance;
    auto* land = NSMakeAutoreleased<GameEngineLandscape>(
        [&](GameEngineLandscape* l) { return l->initWithDictionary(dict, &balance); });
    if (!land) return 0;
    if (static_cast<int>(land->nodes().size()) > land->count()) std::abort();
    for (int i = -1; i <= land->count(); ++i) land->createNodeWithIndex(i);
    for (const auto& node : land->nodes()) {
        auto* shape = dynamic_cast<GameEngineLandscapeShapeBezier*>(node.get());
        // An outline with vertices has a box of its own; one without keeps
        // the inverted start box and so is never in view.
        if (shape && shape->vertexCount() > 0 && shape->boundingBox().size.width < 0) std::abort();
        // Ear clipping is cubic at worst: long outlines only cost time.
        if (!shape || shape->vertexCount() > 300) continue;
        GameEngineLandscapeShapeNode* filled = GameEngineLandscapeShapeNode::shapeNodeWithPoints(
            shape->vertices().data(), shape->vertexCount(), shape->localCenterPoint(), nullptr);
        if (!filled || filled->areaTrianglePointCount() % 3 != 0 ||
            filled->areaTrianglePointCount() > 3 * std::max(0, shape->vertexCount() - 2))
            std::abort();
        shape->makeCenterRelative();
    }
    GameEngineCamera* camera = GameEngineCamera::Instance();
    for (float x : {-1e12f, -500.0f, 0.5f, 480.0f, 5000.0f, 1e12f, NAN, 0.0f}) {
        camera->moveXTo(x);
        land->tick(0);
    }
    camera->reset();
    return 0;
}
