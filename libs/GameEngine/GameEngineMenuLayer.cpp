/*
 * Turns one named layer of a menudata file into a working screen of background, buttons, labels
 * and sprites. Control runs from initFromDict through parseFile and parseDict, which finds the
 * layer, to parseLayerDict and addElement, which create the nodes. Parsed files sit in a cache
 * shared by all layers, while each layer holds references to its own part of the tree. The layer
 * name and file name must be stored before parsing, since both the search and the log lines read
 * them. Nodes stay hidden until show is called, and a hidden layer refuses touches.
 */
#include "GameEngineMenuLayer.h"

#include <map>

#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSException.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringUtilities.h"
#include "GameEngineDevice.h"
#include "GameEngineImageButton.h"
#include "GameEngineLabel.h"
#include "GameEngineSprite.h"
#include "Platforms/CCTouchDispatcher.h"
#include "UIKit/UITouch.h"

NS_IMPLEMENT_CLASS(GameEngineMenuLayer, CCLayer)

namespace {
// Process-wide state without any locking, so layers must be built and the cache purged from one
// thread.
GameEngineMenuLayer* g_sharedMenuLayer = nullptr;
std::map<std::string, Ref<NSDictionary>>* g_cache = nullptr;
unsigned g_reads = 0;

std::map<std::string, Ref<NSDictionary>>& cache() {
    // Created by whichever caller comes first, so menudataNamed works without a prior call of
    // Instance. The map object itself is never deleted; purging only empties it.
    if (!g_cache) g_cache = new std::map<std::string, Ref<NSDictionary>>();
    return *g_cache;
}

// The description's kind of a value, for log lines.
std::string kindOf(NSObject* value) { return value ? value->className() : std::string("nothing"); }
}  // namespace

GameEngineMenuLayer* GameEngineMenuLayer::Instance() {
    if (!g_sharedMenuLayer) {
        // Uses plain init rather than initFromDict, so the shared object has no file, no layer
        // name and no nodes.
        g_sharedMenuLayer = NSMake<GameEngineMenuLayer>([](GameEngineMenuLayer* l) { return l->init(); });
        cache();
    }
    return g_sharedMenuLayer;
}

// The result is borrowed from the cache and must not be held across purgeMenudataCache without a
// reference of one's own. Only successful loads are stored, so a missing or damaged file is looked
// up and logged again on each request.
NSDictionary* GameEngineMenuLayer::menudataNamed(const std::string& fileName, const std::string& who,
                                                 const std::string& owner) {
    auto it = cache().find(fileName);
    if (it != cache().end()) return it->second.get();
    const std::string path = NSBundle::mainBundle()->pathForResource(fileName, "menudata");
    NSDictionary* root = nullptr;
    const bool present = !path.empty() && NSFileManager::defaultManager()->fileExistsAtPath(path);
    if (present) {
        // Counted before parsing: a damaged file adds one on each attempt, a missing file adds
        // nothing.
        ++g_reads;
        root = NSDictionary::dictionaryWithContentsOfFile(path);
    }
    if (!root) {
        NSLog("%s: invalid menudata file %s (%s): %s.menudata is %s", who, fileName, owner, fileName,
              present ? "damaged" : "missing");
        return nullptr;
    }
    cache()[fileName] = root;
    return root;
}

unsigned GameEngineMenuLayer::menudataReads() { return g_reads; }

// Layers already built are unaffected, because dictFile_ and dictLayer_ hold their own references.
// The next request for a file reads it from disk again.
void GameEngineMenuLayer::purgeMenudataCache() { cache().clear(); }

// The object is a plain GameEngineMenuLayer, not a subclass, and it is autoreleased, so the caller
// has to retain it or add it to a parent.
GameEngineMenuLayer* GameEngineMenuLayer::layerFromFile(const std::string& fileName, const std::string& layerName) {
    return NSMakeAutoreleased<GameEngineMenuLayer>(
        [&](GameEngineMenuLayer* l) { return l->initFromDict(fileName, layerName); });
}

// Fails only when CCLayer::init fails. A missing or faulty file still gives true and a layer with
// fewer nodes or none, so callers can't use the result to detect a bad file.
bool GameEngineMenuLayer::initFromDict(const std::string& fileName, const std::string& layerName) {
    if (!CCLayer::init()) return false;
    initialZOrder_ = 0;
    setIsTouchEnabled(true);
    layerName_ = layerName;
    fileName_ = fileName;
    setVisible(false);
    parseFile(fileName);
    return true;
}

GameEngineMenuLayer::~GameEngineMenuLayer() = default;

std::string GameEngineMenuLayer::where() const { return fileName_ + ".menudata, layer " + layerName_; }

void GameEngineMenuLayer::parseFile(const std::string& fileName) {
    // A layer without a file is allowed and stays empty, with no log line.
    if (fileName.empty()) return;
    if (NSDictionary* root = menudataNamed(fileName, "initLayerFrom", "layer " + layerName_)) parseDict(root);
}

// Walks root, file, scenes and layers, each level reached through a "children" key: a dictionary
// for the file, arrays below it. A scene without a layer array is passed over.
void GameEngineMenuLayer::parseDict(NSDictionary* root) {
    NSObject* fileNode = root ? root->objectForKey("children") : nullptr;
    auto* file = NSCast<NSDictionary>(fileNode);
    if (!file) {
        NSLog("GameEngineMenuLayer: %s: the root's \"children\" is %s, not a dictionary", where(), kindOf(fileNode));
        return;
    }
    dictFile_ = file;
    NSObject* scenesValue = file->objectForKey("children");
    auto* scenes = NSCast<NSArray>(scenesValue);
    if (!scenes) {
        NSLog("GameEngineMenuLayer: %s: the file's \"children\" is %s, not an array", where(), kindOf(scenesValue));
        return;
    }
    for (NSObject* sceneValue : *scenes) {
        auto* scene = NSCast<NSDictionary>(sceneValue);
        auto* layers = scene ? NSCast<NSArray>(scene->objectForKey("children")) : nullptr;
        if (!layers) continue;
        for (NSObject* layerValue : *layers) {
            auto* layer = NSCast<NSDictionary>(layerValue);
            if (!layer || layer->stringForKey("Name") != layerName_) continue;
            // The first layer of that name wins across all scenes; a later one with the same name
            // is never built.
            dictLayer_ = layer;
            parseLayerDict();
            return;
        }
    }
}

void GameEngineMenuLayer::parseLayerDict() {
    NSDictionary* layer = dictLayer_.get();
    if (!layer) return;
    GameEngineDevice* device = GameEngineDevice::Instance();

    const std::string background = GameEngineNodeProtocol::resourceName(layer->stringForKey("backgroundImage"));
    if (!background.empty()) {
        CCSprite* sprite = nullptr;
        // "menu.png" is tried as "menu.pvr" first and then as itself. A name without ".png" comes
        // back unchanged, so the first attempt is skipped instead of loading the same file twice.
        const std::string pvr = NSStr::stringByReplacingOccurrencesOfString(background, ".png", ".pvr");
        if (pvr != background) sprite = CCSprite::spriteWithFile(pvr);
        if (!sprite) sprite = CCSprite::spriteWithFile(background);
        if (sprite) {
            sprite->setPosition(device->logicalScreenCenter());
            // Added before the elements, so among children of equal z the background is drawn
            // first and lies beneath them.
            addChild(sprite);
            sprite->setScale(device->backgroundImageScaleFactor());
            backgroundImage_ = sprite;
        } else {
            NSLog("GameEngineMenuLayer: %s: background image \"%s\" not found", where(), background);
        }
    }

    // Without a "z" the value stays 0 from initFromDict. It is only stored here; the layer's
    // actual order does not change.
    if (layer->objectForKey("z")) initialZOrder_ = layer->intForKey("z");

    NSObject* childrenValue = layer->objectForKey("children");
    // A layer with only a background is valid, so the absent key is not logged.
    if (!childrenValue) return;
    auto* children = NSCast<NSArray>(childrenValue);
    if (!children) {
        NSLog("GameEngineMenuLayer: %s: \"children\" is %s, not an array", where(), kindOf(childrenValue));
        return;
    }
    unsigned index = 0;
    for (NSObject* value : *children) {
        auto* element = NSCast<NSDictionary>(value);
        if (!element)
            NSLog("GameEngineMenuLayer: %s: element %u is %s, not a dictionary", where(), index, kindOf(value));
        else
            addElement(element, index);
        // Faulty elements count too, so the logged number is the position in the file: in an array
        // of dictionary, string, dictionary, the last one is element 2.
        ++index;
    }
}

// Creates one node and enters it in the list of its type and in nodes_. When the factory returns
// null, nothing is recorded. The label prefixes the log lines, for example: GameEngineMenuLayer:
// main.menudata, layer LrMenu, element 2 "btnSound".
void GameEngineMenuLayer::addElement(NSDictionary* element, unsigned index) {
    const std::string name = element->stringForKey("Name");
    const std::string label = "GameEngineMenuLayer: " + where() + ", element " + std::to_string(index) +
                              (name.empty() ? std::string() : " \"" + name + "\"");
    // A missing "Type" is a button.
    NSObject* typeValue = element->objectForKey("Type");
    const std::string type = typeValue ? element->stringForKey("Type") : std::string("Button");

    GameEngineNodeProtocol* node = nullptr;
    if (type == "Button") {
        const std::string className = element->stringForKey("class");
        NSClass* cls = GameEngineImageButton::staticClass();
        if (!className.empty()) {
            cls = NSClassFromString(className);
            // The object is stored and called as a GameEngineImageButton, so another class can't
            // be accepted. The element is dropped rather than replaced by a plain button.
            if (!cls || !cls->isSubclassOf(GameEngineImageButton::staticClass())) {
                NSLog("%s: no button class \"%s\"", label, className);
                return;
            }
        }
        GameEngineImageButton* button = GameEngineImageButton::buttonFromDict(cls, element, this, label);
        if (button) nodeButtons_.push_back(button);
        node = button;
    } else if (type == "Label") {
        GameEngineLabel* l = GameEngineLabel::labelFromDict(element, this, label);
        if (l) nodeLabels_.push_back(l);
        node = l;
    } else if (type == "Sprite") {
        GameEngineSprite* s = GameEngineSprite::spriteFromDict(element, this, label);
        if (s) nodeSprites_.push_back(s);
        node = s;
    } else {
        NSLog("%s: unknown type \"%s\", skipped", label, typeValue ? typeValue->description() : type);
        return;
    }
    if (!node) return;
    node->setName(name);
    nodes_.push_back(node);
    // This counted reference keeps the node alive even if it is removed from the layer, so the raw
    // pointers in the other lists stay valid.
    keep_.push_back(node->node());
    setProperty(name, node->node());
}

void GameEngineMenuLayer::show() {
    setVisible(true);
    for (GameEngineNodeProtocol* node : nodes_) {
        // Puts each node back at its file position on every call. A subclass that wants a node
        // elsewhere must move it after calling this method.
        node->node()->setPosition(node->initialPosition());
        node->show();
    }
}

void GameEngineMenuLayer::hide() { setVisible(false); }

// If two elements share a name, this returns the first, while a registered field of that name ends
// up with the last, because setProperty runs for each in turn.
GameEngineNodeProtocol* GameEngineMenuLayer::getNodeWithName(const std::string& name) const {
    for (GameEngineNodeProtocol* node : nodes_)
        if (node->name() == name) return node;
    return nullptr;
}

void GameEngineMenuLayer::setProperty(const std::string& name, NSObject* node) {
    // A layer without such a field simply does not receive the node.
    try {
        setValueForKey(node, name);
    } catch (const NSException& e) {
        if (e.name() != NSUnknownKeyException)
            NSLog("GameEngineMenuLayer: %s: element \"%s\" does not fit the field of that name", where(), name);
    }
}

void GameEngineMenuLayer::registerWithTouchDispatcher() {
    // The last argument makes the dispatcher swallow a touch this layer claims, so handlers after
    // it don't receive it.
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, 0, true);
}

bool GameEngineMenuLayer::ccTouchBegan(UITouch* touch, UIEvent*) {
    if (!visible()) return false;
    const CGPoint point = GameEngineDevice::Instance()->convertTouchToLogical(touch->locationInView(touch->view()));
    // The array may change under a click handler: walk a copy.
    const std::vector<GameEngineImageButton*> buttons = nodeButtons_;
    // The first button to accept the touch ends the search, so where buttons overlap the earlier
    // one in the file wins.
    for (GameEngineImageButton* button : buttons)
        if (button->isPressed(point)) return true;
    return false;
}
