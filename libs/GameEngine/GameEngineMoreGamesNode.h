#pragma once
// One row of the more-games list: a preview picture, a title, a description
// and a buy button that opens the game's store page. Its four nodes are
// children of the screen's layer, not of the row.
#include <string>

#include "CCLabelBMFont.h"
#include "CCLayer.h"
#include "CCSprite.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class GameEngineMoreGamesNode : public NSObject {
    NS_CLASS(GameEngineMoreGamesNode, NSObject)

    // Autoreleased, or nullptr when neither "<image>.png" nor "<image>.jpg" loads.
    static GameEngineMoreGamesNode* nodeWithImage(const std::string& image, const std::string& iTunesPath,
                                                  const std::string& header, const std::string& description,
                                                  CCLayer* layer);
    bool initWithImage(const std::string& image, const std::string& iTunesPath, const std::string& header,
                       const std::string& description, CCLayer* layer);

    // Places the row's nodes around the row position y.
    void setYPosition(int y);
    // A hit on the buy button (grown by 10 points left and right, 5 at the
    // top and bottom) plays the click and opens the store link.
    bool handleTouch(CGPoint point);
    void removeFromLayer();

    const std::string& iTunesPath() const { return iTunesPath_; }
    void setITunesPath(const std::string& path) { iTunesPath_ = path; }
    int yPos() const { return yPos_; }
    CCSprite* preview() const { return preview_.get(); }
    CCLabelBMFont* title() const { return title_.get(); }
    CCLabelBMFont* descriptionLabel() const { return description_.get(); }
    CCSprite* spriteGetIt() const { return spriteGetIt_.get(); }

private:
    CCLayer* layer_ = nullptr;  // not retained: the screen the row draws on
    Ref<CCSprite> preview_;
    Ref<CCLabelBMFont> description_;
    Ref<CCLabelBMFont> title_;
    Ref<CCSprite> spriteGetIt_;
    int yPos_ = 0;
    std::string iTunesPath_;
};
