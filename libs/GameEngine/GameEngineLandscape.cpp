/*
 * Turns node descriptions into a list of nodes and, on each tick, tells the delegate which of them
 * entered or left the camera's window. The descriptions are kept beside the built nodes, so a
 * separate fresh node can be made from one at a later time. Each node's active flag is the record
 * of what tick last saw, and only a change of it leads to a call.
 */
#include "GameEngineLandscape.h"

#include <cmath>

#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSLog.h"
#include "GameEngineCamera.h"
#include "GameEngineLandscapeDelegate.h"
#include "GameEngineLandscapeShapeBezier.h"
#include "GameEngineLandscapeSprite.h"

NS_IMPLEMENT_CLASS(GameEngineLandscape, NSObject)

namespace {
// The window is this wide on every device.
constexpr int kWindowWidth = 480;
}  // namespace

GameEngineLandscape* GameEngineLandscape::landscapeFromFile(const std::string& name,
                                                            GameEngineLandscapeDelegate* delegate) {
    return NSMakeAutoreleased<GameEngineLandscape>(
        [&](GameEngineLandscape* l) { return l->initFromFile(name, delegate); });
}

bool GameEngineLandscape::initFromFile(const std::string& name, GameEngineLandscapeDelegate* delegate) {
    const std::string path = NSBundle::mainBundle()->pathForResource(name, "landscape");
    NSDictionary* dict = path.empty() ? nullptr : NSDictionary::dictionaryWithContentsOfFile(path);
    if (!dict) {
        NSLog("GameEngineLandscape: cannot read the landscape %s", name);
        return false;
    }
    return initWithDictionary(dict, delegate);
}

bool GameEngineLandscape::initWithDictionary(NSDictionary* dict, GameEngineLandscapeDelegate* delegate) {
    if (!NSObject::init() || !dict) return false;
    delegate_ = delegate;
    // A missing "nodes" entry, or one that is not an array, gives an empty landscape and still
    // counts as success.
    if (auto* list = dynamic_cast<NSArray*>(dict->objectForKey("nodes"))) {
        for (unsigned i = 0; i < list->count(); ++i) {
            if (auto* d = dynamic_cast<NSDictionary*>(list->objectAtIndex(i)))
                nodesDict_.emplace_back(d);
            else
                NSLog("GameEngineLandscape: node %u is not a dictionary, skipped", i);
        }
    }
    // Works from nodesDict_, so the descriptions must be collected first.
    createAllNodes();
    return true;
}

GameEngineLandscapeNode* GameEngineLandscape::createNode(NSDictionary* desc) {
    const std::string* type = GameEngineLandscapeNode::stringOf(desc, "Type");
    if (type && *type == "LandscapeNodeBezierCurve") return GameEngineLandscapeShapeBezier::shapeBezierWithDict(desc);
    if (type && *type == "LandscapeNodeImage") return GameEngineLandscapeSprite::spriteWithDict(desc);
    return nullptr;
}

void GameEngineLandscape::createAllNodes() {
    // A rebuild drops the old nodes without announcing their removal to the delegate.
    nodes_.clear();
    for (size_t i = 0; i < nodesDict_.size(); ++i) {
        if (GameEngineLandscapeNode* node = createNode(nodesDict_[i].get()))
            nodes_.emplace_back(node);
        else
            NSLog("GameEngineLandscape: node %zu makes no shape or image (unknown type or no image), skipped", i);
    }
}

GameEngineLandscapeNode* GameEngineLandscape::createNodeWithIndex(int index) const {
    // The index counts descriptions, not built nodes. If the second of three is skipped, the third
    // is index 2 here but sits at 1 in nodes().
    if (index < 0 || index >= count()) return nullptr;
    return createNode(nodesDict_[static_cast<size_t>(index)].get());
}

void GameEngineLandscape::tick(float) {
    const float offset = GameEngineCamera::Instance()->offset().x;
    // Truncated toward zero, kept in range for the integer.
    const int left = std::isfinite(offset) ? static_cast<int>(std::fmax(std::fmin(offset, 1e9f), -1e9f)) : 0;
    const float l = static_cast<float>(left);
    const float r = static_cast<float>(left + kWindowWidth);
    // Copied: the delegate must not change the list, but a copy keeps a
    // careless one from invalidating the walk.
    const auto nodes = nodes_;
    for (const auto& node : nodes) {
        const CGRect box = node->boundingBox();
        // Both comparisons are strict, so touching an edge is not enough. With the window from 100
        // to 580, a node starting at 580 is out, one from 50 to 100 is out, and one from 60 to 110
        // is in.
        const bool inView = box.origin.x < r && box.origin.x + box.size.width > l;
        if (inView == node->active()) continue;
        // The flag is updated even without a delegate, so one set later hears nothing about nodes
        // already in view.
        node->setActive(inView);
        if (!delegate_) continue;
        // The type decides the casts below, and anything but a Bezier shape is handled as a
        // sprite. A further kind of node needs its own branch here as well as in createNode.
        const bool shape = node->type() == GameEngineLandscapeNode::kShapeBezier;
        if (inView && shape)
            delegate_->landscapeCreateShapeBezier(static_cast<GameEngineLandscapeShapeBezier*>(node.get()));
        else if (inView)
            delegate_->landscapeCreateSprite(static_cast<GameEngineLandscapeSprite*>(node.get()));
        else if (shape)
            delegate_->landscapeRemoveShapeBezier(static_cast<GameEngineLandscapeShapeBezier*>(node.get()));
        else
            delegate_->landscapeRemoveSprite(static_cast<GameEngineLandscapeSprite*>(node.get()));
    }
}
