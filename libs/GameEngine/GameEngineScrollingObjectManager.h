#pragma once
// A fixed pool of scrolling objects: whenever the right edge of the screen
// comes close enough to the object spawned last, an inactive one is
// activated. Subclasses fill the pool and the frame names, place new objects
// and set the gap to the next one.
#include <string>
#include <vector>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

#include "GameEngineScrollingObject.h"

class GameEngineScrollingObjectManager : public NSObject {
    NS_CLASS(GameEngineScrollingObjectManager, NSObject)

    // "None spawned" for rightestObjectX.
    static constexpr float kNoObject = -1000;

    // Frame names first, so that populateObjects can use them.
    bool init() override;
    void initFrameNames();
    void initObjects();

    // Hooks, empty here.
    virtual void populateFrames() {}
    virtual void populateObjects() {}
    virtual void activateObject(GameEngineScrollingObject*) {}
    virtual void activateObject(GameEngineScrollingObject*, CGPoint) {}
    virtual void updateNextObjectDistance() {}

    // Appends the format filled with 1, 2, 3, ... while the frame cache has
    // such a frame; the first gap ends the list. The format takes one %d.
    void addFrameNamesFromPattern(const std::string& format);

    GameEngineScrollingObject* getInactiveObject() const;
    // Greatest right edge; the earlier object wins a tie.
    GameEngineScrollingObject* getRightestActiveObject() const;
    float getRightestObjectX() const;
    void spawnObject();
    void spawnObjectAt(CGPoint p);
    void reset(NSObject* sender = nullptr);
    // At most one spawn per step, then every object's tick.
    virtual void tick(float dt);

    std::vector<std::string>& frameNames() { return frameNames_; }
    std::vector<Ref<GameEngineScrollingObject>>& objects() { return objects_; }
    void setObjects(std::vector<Ref<GameEngineScrollingObject>> objects) { objects_ = std::move(objects); }
    void setFrameNames(std::vector<std::string> names) { frameNames_ = std::move(names); }
    float rightestObjectX() const { return rightestObjectX_; }
    float nextObjectDistance() const { return nextObjectDistance_; }
    void setNextObjectDistance(float d) { nextObjectDistance_ = d; }
    int maxObjects() const { return maxObjects_; }
    void setMaxObjects(int n) { maxObjects_ = n; }

protected:
    std::vector<std::string> frameNames_;
    std::vector<Ref<GameEngineScrollingObject>> objects_;
    float rightestObjectX_ = 0;
    float nextObjectDistance_ = 0;
    int maxObjects_ = 0;
};
