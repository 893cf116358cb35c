#pragma once
// A bitmap-font text of a menu layer, placed inside a box by its alignment
// and margins; built from an element description, added to its target and
// hidden until the layer shows.
#include <string>

#include "CCLabelBMFont.h"
#include "Foundation/NSDictionary.h"
#include "GameEngineNodeProtocol.h"

class GameEngineLabel : public CCLabelBMFont, public GameEngineNodeProtocol {
    NS_CLASS(GameEngineLabel, CCLabelBMFont)

    // Autoreleased, or nullptr (logged) when the font is missing or unreadable.
    static GameEngineLabel* labelFromDict(NSDictionary* dict, NSObject* target);
    static GameEngineLabel* labelFromDict(NSDictionary* dict, NSObject* target, const std::string& context);
    bool initFromDict(NSDictionary* dict, NSObject* target, const std::string& context);

    void show() override { setVisible(true); }
    void hide() override { setVisible(false); }
    CCNode* node() override { return this; }

    NSObject* targetLayer() const { return targetLayer_; }

private:
    NSObject* targetLayer_ = nullptr;  // not retained
};
