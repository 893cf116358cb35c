#pragma once
// A menu screen built from one named layer description of a "menudata" file in
// the bundle: an optional full-screen background (the ".pvr" form preferred),
// then buttons, labels and sprites in file order. The layer starts hidden with
// hidden nodes; show reveals them at their file positions. It takes touches as
// a targeted handler that offers each touch to its buttons in file order.
//
// Screens subclass it and receive their nodes by name: a subclass registers
// fields in its class record (cls.field("btnSound", &LrOptions::btnSound_))
// and the element of that name is assigned when the layer is built. Click
// handlers are registered methods named "<element>Clicked:".
//
// Parsed files are kept in a process-wide cache, so layers of one file read it
// once. Every fault of a file (missing, not a dictionary, elements of the
// wrong kinds, images or fonts that do not load) is logged with the file and
// the element, and the layer is built without what is faulty.
#include <string>
#include <vector>

#include "CCLayer.h"
#include "CCSprite.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/Ref.h"
#include "GameEngineNodeProtocol.h"

class GameEngineImageButton;
class GameEngineLabel;
class GameEngineSprite;
class GameEngineScene;

class GameEngineMenuLayer : public CCLayer {
    NS_CLASS(GameEngineMenuLayer, CCLayer)

    // The shared menu layer object; its first call creates the empty cache.
    static GameEngineMenuLayer* Instance();

    // The parsed root of `fileName`.menudata from the cache, reading the file
    // on first use; nullptr when it is missing or not a dictionary (logged as
    // "<who>: invalid menudata file <fileName> (<owner>)").
    static NSDictionary* menudataNamed(const std::string& fileName, const std::string& who, const std::string& owner);
    // How many files were read from disk so far (a cached file counts once).
    static unsigned menudataReads();
    // Empties the cache (tests and the fuzzer).
    static void purgeMenudataCache();

    // Builds the layer `layerName` of `fileName`.menudata; hidden, touch enabled.
    virtual bool initFromDict(const std::string& fileName, const std::string& layerName);
    static GameEngineMenuLayer* layerFromFile(const std::string& fileName, const std::string& layerName);

    void parseFile(const std::string& fileName);
    void parseDict(NSDictionary* root);
    void parseLayerDict();

    virtual void show();
    virtual void hide();
    // The first node with the name, in file order; nullptr when none.
    GameEngineNodeProtocol* getNodeWithName(const std::string& name) const;
    // Assigns `node` to the registered field called `name`; a class without
    // that field (or a field of another class) leaves it unassigned.
    void setProperty(const std::string& name, NSObject* node);

    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(UITouch* touch, UIEvent* event) override;

    // Hooks of the data-driven scene; nothing here.
    virtual void initLayer() {}
    virtual void onMenuShow(bool) {}
    virtual void onPause(bool) {}

    int initialZOrder() const { return initialZOrder_; }
    void setInitialZOrder(int z) { initialZOrder_ = z; }
    CCSprite* backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(CCSprite* sprite) { backgroundImage_ = sprite; }
    bool isAdded() const { return isAdded_; }
    void setIsAdded(bool added) { isAdded_ = added; }
    // The owning scene; not retained, as the scene owns its layers.
    GameEngineScene* sceneDelegate() const { return sceneDelegate_; }
    void setSceneDelegate(GameEngineScene* scene) { sceneDelegate_ = scene; }
    const std::string& layerName() const { return layerName_; }
    void setLayerName(const std::string& name) { layerName_ = name; }
    const std::string& fileName() const { return fileName_; }

    NSDictionary* dictLayer() const { return dictLayer_.get(); }
    NSDictionary* dictFile() const { return dictFile_.get(); }
    const std::vector<GameEngineImageButton*>& nodeButtons() const { return nodeButtons_; }
    const std::vector<GameEngineLabel*>& nodeLabels() const { return nodeLabels_; }
    const std::vector<GameEngineSprite*>& nodeSprites() const { return nodeSprites_; }
    const std::vector<GameEngineNodeProtocol*>& nodes() const { return nodes_; }

    ~GameEngineMenuLayer() override;

protected:
    // "<file>.menudata, layer <name>" for log lines.
    std::string where() const;

private:
    void addElement(NSDictionary* element, unsigned index);

    Ref<NSDictionary> dictLayer_;
    Ref<NSDictionary> dictFile_;
    std::string layerName_;
    std::string fileName_;
    // The nodes are children of the layer, which keeps them alive.
    std::vector<GameEngineImageButton*> nodeButtons_;
    std::vector<GameEngineLabel*> nodeLabels_;
    std::vector<GameEngineSprite*> nodeSprites_;
    std::vector<GameEngineNodeProtocol*> nodes_;
    std::vector<Ref<CCNode>> keep_;
    CCSprite* backgroundImage_ = nullptr;
    GameEngineScene* sceneDelegate_ = nullptr;
    bool isAdded_ = false;
    int initialZOrder_ = 0;
};
