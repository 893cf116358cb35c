#pragma once
// A level of scenery read from a bundle resource of type "landscape": an
// ordered list of ground shapes and placed images. Once a frame, tick compares
// every node's horizontal extent with the 480-point window the camera shows
// and announces nodes entering it for creation and nodes leaving it for
// removal, each once. The landscape itself makes no node, body or sprite.
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

#include "Foundation/NSDictionary.h"
class GameEngineLandscapeDelegate;
#include "GameEngineLandscapeNode.h"

class GameEngineLandscape : public NSObject {
    NS_CLASS(GameEngineLandscape, NSObject)

    // Autoreleased; nullptr (logged) when the file cannot be read. The
    // delegate is not owned and may be nullptr.
    static GameEngineLandscape* landscapeFromFile(const std::string& name, GameEngineLandscapeDelegate* delegate);
    bool initFromFile(const std::string& name, GameEngineLandscapeDelegate* delegate);
    // From a description already read (the "nodes" key of a landscape file).
    bool initWithDictionary(NSDictionary* dict, GameEngineLandscapeDelegate* delegate);

    // Builds the node list; descriptions that make no node are skipped with a
    // log line.
    void createAllNodes();
    // Autoreleased node of the description's "Type"; nullptr for another type
    // or a description that makes none.
    static GameEngineLandscapeNode* createNode(NSDictionary* desc);
    // A fresh node from the description at index; nullptr out of range.
    GameEngineLandscapeNode* createNodeWithIndex(int index) const;
    int count() const { return static_cast<int>(nodesDict_.size()); }
    void tick(float dt);

    const std::vector<Ref<GameEngineLandscapeNode>>& nodes() const { return nodes_; }
    GameEngineLandscapeDelegate* delegate() const { return delegate_; }
    void setDelegate(GameEngineLandscapeDelegate* d) { delegate_ = d; }

private:
    std::vector<Ref<NSDictionary>> nodesDict_;
    std::vector<Ref<GameEngineLandscapeNode>> nodes_;
    GameEngineLandscapeDelegate* delegate_ = nullptr;
};
