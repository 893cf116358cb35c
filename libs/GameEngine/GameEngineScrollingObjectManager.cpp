/*
 * Recycles a pool of scrolling objects as the camera moves. tick compares the camera's right edge
 * with the last spawned object's right edge plus a gap, and activates an inactive object when the
 * gap has been reached. Each spawn records the new edge in rightestObjectX_ and lets
 * updateNextObjectDistance choose the next gap. The base hooks do nothing, so subclasses must
 * supply the objects and activate them.
 */
#include "GameEngineScrollingObjectManager.h"

#include <cstdio>

#include "CCSpriteFrameCache.h"
#include "GameEngineCamera.h"
#include "GameEngineScrollingObject.h"

NS_IMPLEMENT_CLASS(GameEngineScrollingObjectManager, NSObject)

namespace {
// The screen width in points the spawning rule looks ahead by.
constexpr float kScreenWidth = 480;
}  // namespace

bool GameEngineScrollingObjectManager::init() {
    if (!NSObject::init()) return false;
    initFrameNames();
    initObjects();
    return true;
}

void GameEngineScrollingObjectManager::initFrameNames() {
    // Emptied first, so running this again does not list the frames twice.
    frameNames_.clear();
    populateFrames();
}

void GameEngineScrollingObjectManager::initObjects() {
    objects_.clear();
    populateObjects();
}

void GameEngineScrollingObjectManager::addFrameNamesFromPattern(const std::string& format) {
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    for (int i = 1;; ++i) {
        char name[256];
        // The format is the caller's own, with one integer placeholder.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::snprintf(name, sizeof name, format.c_str(), i);
#pragma GCC diagnostic pop
        // The loop ends only at a missing frame, so the format must really use its number: a fixed
        // name that exists in the cache would match forever.
        if (!cache->spriteFrameByName(name)) break;
        frameNames_.emplace_back(name);
    }
}

GameEngineScrollingObject* GameEngineScrollingObjectManager::getInactiveObject() const {
    for (const auto& o : objects_)
        if (!o->isActive()) return o.get();
    return nullptr;
}

GameEngineScrollingObject* GameEngineScrollingObjectManager::getRightestActiveObject() const {
    GameEngineScrollingObject* best = nullptr;
    float bestX = -100000;
    for (const auto& o : objects_) {
        if (!o->isActive()) continue;
        const float x = o->getWorldEndX();
        if (x > bestX) {
            bestX = x;
            best = o.get();
        }
    }
    return best;
}

float GameEngineScrollingObjectManager::getRightestObjectX() const {
    GameEngineScrollingObject* o = getRightestActiveObject();
    return o ? o->getWorldEndX() : kNoObject;
}

void GameEngineScrollingObjectManager::spawnObject() {
    // When all objects are in use, edge and gap stay unchanged, so tick tries again on the next
    // step.
    GameEngineScrollingObject* o = getInactiveObject();
    if (!o) return;
    activateObject(o);
    // Read after activateObject, since the hook sets the position and frame that decide the edge.
    rightestObjectX_ = o->getWorldEndX();
    updateNextObjectDistance();
}

void GameEngineScrollingObjectManager::spawnObjectAt(CGPoint p) {
    GameEngineScrollingObject* o = getInactiveObject();
    if (!o) return;
    activateObject(o, p);
    rightestObjectX_ = o->getWorldEndX();
    updateNextObjectDistance();
}

void GameEngineScrollingObjectManager::reset(NSObject*) {
    for (const auto& o : objects_) o->deactivate();
    // Makes the next tick spawn at once, wherever the camera is. A new manager starts at 0
    // instead, so until a reset or a spawn the distance rule applies.
    rightestObjectX_ = kNoObject;
    updateNextObjectDistance();
}

void GameEngineScrollingObjectManager::tick(float dt) {
    if (rightestObjectX_ == kNoObject)
        spawnObject();
    else if (GameEngineCamera::Instance()->offset().x + kScreenWidth > rightestObjectX_ + nextObjectDistance_)
        spawnObject();
    // Copied: an object's tick may not change the pool, but a subclass could.
    const auto pool = objects_;
    // The copy is taken after spawning, so a new object is ticked in the same step. Its Refs keep
    // objects alive even if a tick removes them from objects_.
    for (const auto& o : pool) o->tick(dt);
}
