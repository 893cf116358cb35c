/*
 * Builds a scene from a menu dictionary and runs its menu layers. Creation goes through
 * initFromDict, parseFile, parseDict and parseSceneDict, which narrow the file down to one scene
 * entry and load its background. After that, show and hide calls fetch layers through layerFor,
 * which looks in layers_ before it makes one. Pause and menu changes set a flag, tell the existing
 * layers and then show the requested one.
 */
#include "GameEngineScene.h"

#include "Foundation/NSArray.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSStringUtilities.h"
#include "GameEngineDevice.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineNodeProtocol.h"

NS_IMPLEMENT_CLASS(GameEngineScene, CCScene)

GameEngineScene* GameEngineScene::sceneFromFile(const std::string& fileName, const std::string& sceneName) {
    return NSMakeAutoreleased<GameEngineScene>(
        [&](GameEngineScene* s) { return s->initFromDict(fileName, sceneName); });
}

bool GameEngineScene::initFromDict(const std::string& fileName, const std::string& sceneName) {
    if (!CCScene::init()) return false;
    // Set before parsing, since parseDict picks the scene entry by this name.
    sceneName_ = sceneName;
    parseFile(fileName);
    // A missing file or entry does not fail the init; the scene then simply has no background.
    return true;
}

void GameEngineScene::parseFile(const std::string& fileName) {
    if (fileName.empty()) return;
    if (NSDictionary* root = GameEngineMenuLayer::menudataNamed(fileName, "parseFile", "scene " + sceneName_))
        parseDict(root);
}

void GameEngineScene::parseDict(NSDictionary* root) {
    // Two levels share the key: the root's "children" is a dictionary, and the "children" inside
    // it is the array of scenes.
    auto* file = root ? NSCast<NSDictionary>(root->objectForKey("children")) : nullptr;
    if (!file) {
        NSLog("GameEngineScene %s: the menu file has no dictionary under \"children\"", sceneName_);
        return;
    }
    dictFile_ = file;
    auto* scenes = NSCast<NSArray>(file->objectForKey("children"));
    if (!scenes) {
        NSLog("GameEngineScene %s: the menu file has no array of scenes", sceneName_);
        return;
    }
    for (NSObject* value : *scenes) {
        auto* scene = NSCast<NSDictionary>(value);
        // The first entry with the name wins. Without a match dictScene_ stays unset and nothing
        // is logged.
        if (scene && scene->stringForKey("Name") == sceneName_) {
            dictScene_ = scene;
            parseSceneDict();
            return;
        }
    }
}

void GameEngineScene::parseSceneDict() {
    const std::string background =
        GameEngineNodeProtocol::resourceName(dictScene_ ? dictScene_->stringForKey("backgroundImage") : "");
    if (background.empty()) return;
    CCSprite* sprite = nullptr;
    const std::string pvr = NSStr::stringByReplacingOccurrencesOfString(background, ".png", ".pvr");
    // "cave.png" is tried as "cave.pvr" first and then as itself. A name without ".png" comes out
    // unchanged, so it skips this attempt and is loaded just once, below.
    if (pvr != background) sprite = CCSprite::spriteWithFile(pvr);
    if (!sprite) sprite = CCSprite::spriteWithFile(background);
    if (!sprite) {
        NSLog("GameEngineScene %s: background image \"%s\" not found", sceneName_, background);
        return;
    }
    // The device's logical centre, as the menu layers place theirs (half the
    // window would be off-centre on an iPad).
    sprite->setPosition(GameEngineDevice::Instance()->logicalScreenCenter());
    addChild(sprite);
    backgroundImage_ = sprite;
}

GameEngineMenuLayer* GameEngineScene::layerNamed(const std::string& name) const {
    for (const auto& [n, layer] : layers_)
        if (n == name) return layer.get();
    return nullptr;
}

GameEngineMenuLayer* GameEngineScene::layerFor(const std::string& name, const char* who) {
    if (GameEngineMenuLayer* layer = layerNamed(name)) return layer;
    NSClass* cls = NSClassFromString(name);
    GameEngineMenuLayer* layer = nullptr;
    // Checked before alloc, so a name that belongs to some other class creates no object and ends
    // in the log line below.
    if (cls && cls->isSubclassOf(GameEngineMenuLayer::staticClass()))
        layer = dynamic_cast<GameEngineMenuLayer*>(cls->alloc());
    if (layer) layer = NSInitOwned(layer, [&](GameEngineMenuLayer* l) { return l->initFromDict("menu", name); });
    if (!layer) {
        NSLog("%s: layer '%s' not found", who, name);
        return nullptr;
    }
    // Stored before initLayer runs, so a layer that asks the scene for its own name during setup
    // is found instead of being made twice. The list holds its own reference, which is why the one
    // from alloc is released next.
    layers_.emplace_back(name, layer);
    layer->release();
    layer->setSceneDelegate(this);
    layer->initLayer();
    return layer;
}

void GameEngineScene::showLayerWithName(const std::string& name) {
    GameEngineMenuLayer* layer = layerFor(name, "showLayer");
    if (!layer) return;
    // The flag guards addChild against a second parent for a layer already in the scene; show()
    // still runs on each call.
    if (!layer->isAdded()) {
        addChild(layer, layer->initialZOrder());
        layer->setIsAdded(true);
    }
    layer->show();
}

void GameEngineScene::hideLayerWithName(const std::string& name) {
    GameEngineMenuLayer* layer = layerFor(name, "hideLayer");
    if (!layer) return;
    layer->hide();
    if (layer->isAdded()) {
        layer->setIsAdded(false);
        // Only the scene graph lets go here. The layer stays in layers_, so the next show adds the
        // same object again.
        layer->removeFromParentAndCleanup(true);
    }
}

void GameEngineScene::showLayerWithName(const std::string& show, const std::vector<std::string>& hide) {
    // Hiding comes first, so a name given in both arguments ends up shown.
    for (const std::string& name : hide) hideLayerWithName(name);
    showLayerWithName(show);
}

void GameEngineScene::pauseGame(const std::string& name) {
    isPause_ = true;
    // Iterates over a copy because a callback may show a new layer, which would grow layers_ and
    // invalidate the loop. The copied Refs also keep each layer alive meanwhile. A layer first
    // created by the show below gets no onPause(true).
    for (const auto& entry : std::vector(layers_)) entry.second->onPause(true);
    showLayerWithName(name);
}

void GameEngineScene::resumeGame() {
    isPause_ = false;
    // Removes no layer itself; the one shown by pauseGame has to be hidden separately.
    for (const auto& entry : std::vector(layers_)) entry.second->onPause(false);
}

void GameEngineScene::showMenu(const std::string& name) {
    isMenuActive_ = true;
    for (const auto& entry : std::vector(layers_)) entry.second->onMenuShow(true);
    showLayerWithName(name);
}

void GameEngineScene::hideMenu() {
    isMenuActive_ = false;
    for (const auto& entry : std::vector(layers_)) entry.second->onMenuShow(false);
}
