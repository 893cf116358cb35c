#pragma once
// The more-games screen: a menu layer with a vertically scrolling list of the
// maker's other games (from the bundle's "Deployment.plist", key "MoreGames":
// rows of "image", "url", "title", "description"), the maker's logo scrolling
// above them and a back button in the bottom right corner. A drag scrolls the
// list; after release it keeps moving and slows by 1/1.2 each frame.
#include <string>
#include <vector>

#include "CCSprite.h"
#include "Foundation/Ref.h"
#include "GameEngineListScroller.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineMoreGamesNode.h"

class GameEngineMenuMoreGamesLayer : public GameEngineMenuLayer {
    NS_CLASS(GameEngineMenuMoreGamesLayer, GameEngineMenuLayer)

    bool initFromDict(const std::string& fileName, const std::string& layerName) override;

    // The rows of the bundle's list, in order (rows without an image key or
    // store link are dropped there).
    struct Game {
        std::string image, url, title, description;
    };
    static std::vector<Game> gamesFromBundle();

    void show() override;
    void hide() override;
    void addNode(GameEngineMoreGamesNode* node);
    void relayout();
    void back();
    virtual void backToMenu();

    bool ccTouchBegan(UITouch* touch, UIEvent* event) override;
    void ccTouchMoved(UITouch* touch, UIEvent* event) override;
    void ccTouchEnded(UITouch* touch, UIEvent* event) override;
    void update(float dt) override;

    // The same steps with logical points (the touch handlers convert).
    bool touchBeganAt(CGPoint point);
    void touchMovedTo(CGPoint point);
    void touchEndedAt(CGPoint point);

    const std::vector<Ref<GameEngineMoreGamesNode>>& nodeMoreGames() const { return nodeMoreGames_; }
    int scrollOffset() const { return scrollOffset_; }
    void setScrollOffset(int offset) { scrollOffset_ = offset; }
    float touchAdvance() const { return scroller_.touchAdvance(); }
    bool touchDown() const { return scroller_.touchDown(); }
    CCSprite* spriteBack() const { return spriteBack_; }
    CCSprite* spriteHeader() const { return spriteHeader_; }

private:
    std::vector<Ref<GameEngineMoreGamesNode>> nodeMoreGames_;
    int scrollOffset_ = 0;
    CCSprite* spriteBack_ = nullptr;    // children of the layer
    CCSprite* spriteHeader_ = nullptr;
    GameEngineListScroller scroller_;
};
