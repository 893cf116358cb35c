#pragma once
// A plain picture of a menu layer, built from an element description, added
// to its target and hidden until the layer shows.
#include <string>

#include "CCSprite.h"
#include "Foundation/NSDictionary.h"
#include "GameEngineNodeProtocol.h"

class GameEngineSprite : public CCSprite, public GameEngineNodeProtocol {
    NS_CLASS(GameEngineSprite, CCSprite)

    // Autoreleased, or nullptr (logged) without "image" or when it does not load.
    static GameEngineSprite* spriteFromDict(NSDictionary* dict, NSObject* target);
    static GameEngineSprite* spriteFromDict(NSDictionary* dict, NSObject* target, const std::string& context);
    bool initFromDict(NSDictionary* dict, NSObject* target, const std::string& context);

    void show() override { setVisible(true); }
    void hide() override { setVisible(false); }
    CCNode* node() override { return this; }

    NSObject* targetLayer() const { return targetLayer_; }

private:
    NSObject* targetLayer_ = nullptr;  // not retained
};
