/*
 * Shows a scrolling list of games read from the bundle, and rebuilds it each time the screen
 * opens. show creates the rows and starts the per-frame update; hide removes the rows and stops
 * it. Touches go to the back corner first, then to the rows, and otherwise feed the scroller. The
 * scroller moves nothing by itself: update turns its state into scrollOffset_, and relayout places
 * the logo and rows from that offset.
 */
#include "GameEngineMenuMoreGamesLayer.h"

#include <cmath>

#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "GameEngineAudio.h"
#include "GameEngineDevice.h"
#include "GameEngineGL.h"
#include "GameEngineScene.h"
#include "UIKit/UIEvent.h"

NS_IMPLEMENT_CLASS(GameEngineMenuMoreGamesLayer, GameEngineMenuLayer,
    cls.method("ccTouchMoved:withEvent:", &GameEngineMenuMoreGamesLayer::ccTouchMoved);
    cls.method("ccTouchEnded:withEvent:", &GameEngineMenuMoreGamesLayer::ccTouchEnded);
)

namespace {
// Distance between successive rows in logical points. relayout and the clamp in update must use
// the same value, or the scroll limits no longer fit the list.
constexpr int kRowHeight = 140;

// The Back button whole in the bottom right corner, a few points from both
// edges, at every screen size.
void placeMoreGamesBackButton(CCSprite* back) {
    if (!back) return;
    const CGSize screen = GameEngineDevice::Instance()->logicalScreenSize();
    const CGRect box = back->boundingBox();
    // The position is the sprite's centre, hence the half sizes. On a screen 480 wide, a 60 by 30
    // button goes to (446, 19), which leaves 4 points to the right and below.
    back->setPosition(CGPointMake(screen.width - box.size.width / 2 - 4, box.size.height / 2 + 4));
}
}  // namespace

// A missing image is logged but does not fail the layer. The logo gets no position here; relayout
// sets it when the screen is shown.
bool GameEngineMenuMoreGamesLayer::initFromDict(const std::string& fileName, const std::string& layerName) {
    if (!GameEngineMenuLayer::initFromDict(fileName, layerName)) return false;
    spriteBack_ = CCSprite::spriteWithFile("buttonBack.png");
    if (spriteBack_) {
        addChild(spriteBack_, 1);
        placeMoreGamesBackButton(spriteBack_);
    } else {
        NSLog("GameEngineMenuMoreGamesLayer: no \"buttonBack.png\"");
    }
    spriteHeader_ = CCSprite::spriteWithFile("buttonQuillforge.png");
    if (spriteHeader_) addChild(spriteHeader_, 1);
    else NSLog("GameEngineMenuMoreGamesLayer: no \"buttonQuillforge.png\"");
    return true;
}

std::vector<GameEngineMenuMoreGamesLayer::Game> GameEngineMenuMoreGamesLayer::gamesFromBundle() {
    std::vector<Game> games;
    const std::string path = NSBundle::mainBundle()->pathForResource("Deployment", "plist");
    NSDictionary* deployment = path.empty() ? nullptr : NSDictionary::dictionaryWithContentsOfFile(path);
    auto* rows = deployment ? NSCast<NSArray>(deployment->objectForKey("MoreGames")) : nullptr;
    // A missing file, an unreadable one and a "MoreGames" value that is not an array all end here
    // with an empty list.
    if (!rows) {
        NSLog("GameEngineMenuMoreGamesLayer: no \"MoreGames\" list in Deployment.plist");
        return games;
    }
    unsigned index = 0;
    for (NSObject* value : *rows) {
        auto* row = NSCast<NSDictionary>(value);
        // Stays empty when the row is not a dictionary, so the check below rejects that case as
        // well. Title and description may be empty.
        Game g;
        if (row) g = {row->stringForKey("image"), row->stringForKey("url"), row->stringForKey("title"),
                      row->stringForKey("description")};
        if (g.image.empty() || g.url.empty())
            NSLog("GameEngineMenuMoreGamesLayer: Deployment.plist MoreGames row %u has no image or url, left out", index);
        else
            games.push_back(std::move(g));
        ++index;
    }
    return games;
}

void GameEngineMenuMoreGamesLayer::show() {
    // Rows are appended, so building them again while the screen is open would double the list.
    // The offset and scroller are reset before relayout so that the list opens at its top.
    if (!visible()) {
        scheduleUpdate();
        scrollOffset_ = 0;
        scroller_.reset();
        for (const Game& g : gamesFromBundle())
            addNode(GameEngineMoreGamesNode::nodeWithImage(g.image, g.url, g.title, g.description, this));
        relayout();
    }
    GameEngineMenuLayer::show();
}

void GameEngineMenuMoreGamesLayer::hide() {
    // Each row has to leave the layer before the list drops its reference to it.
    for (const auto& row : nodeMoreGames_) row->removeFromLayer();
    nodeMoreGames_.clear();
    unscheduleUpdate();
    GameEngineMenuLayer::hide();
}

void GameEngineMenuMoreGamesLayer::addNode(GameEngineMoreGamesNode* node) {
    // Null rows are kept out because relayout and the touch loop use each entry without a check.
    // The caller has to call relayout afterwards to place the new row.
    if (node) nodeMoreGames_.emplace_back(node);
}

void GameEngineMenuMoreGamesLayer::relayout() {
    GameEngineDevice* device = GameEngineDevice::Instance();
    const float h = device->logicalScreenSize().height;
    NSSend(spriteHeader_, &CCNode::setPosition,
           device->fixAspectRatioPositionForPointX(CGPointMake(240, h - 8 + static_cast<float>(scrollOffset_))));
    // With a height of 320 and offset 0 the rows lie at 230, 90 and -50; an offset of 50 moves
    // them to 280, 140 and 0. A growing offset therefore moves the list up.
    int y = static_cast<int>(h - 20 - 70) + scrollOffset_;
    for (const auto& row : nodeMoreGames_) {
        row->setYPosition(y);
        y -= kRowHeight;
    }
}

void GameEngineMenuMoreGamesLayer::back() { backToMenu(); }

void GameEngineMenuMoreGamesLayer::backToMenu() {
    // Without an owning scene the back button does nothing more than play its sound.
    if (GameEngineScene* scene = sceneDelegate()) scene->showLayerWithName("LrMenu", {layerName()});
}

bool GameEngineMenuMoreGamesLayer::ccTouchBegan(UITouch* touch, UIEvent*) {
    if (!visible()) return false;
    return touchBeganAt(GameEngineGL::Instance()->getGLPointFromTouch(touch));
}

void GameEngineMenuMoreGamesLayer::ccTouchMoved(UITouch* touch, UIEvent*) {
    if (visible()) touchMovedTo(GameEngineGL::Instance()->getGLPointFromTouch(touch));
}

void GameEngineMenuMoreGamesLayer::ccTouchEnded(UITouch* touch, UIEvent*) {
    if (visible()) touchEndedAt(GameEngineGL::Instance()->getGLPointFromTouch(touch));
}

bool GameEngineMenuMoreGamesLayer::touchBeganAt(CGPoint point) {
    if (!visible()) return false;
    const float w = GameEngineDevice::Instance()->logicalScreenSize().width;
    // The hit area is a fixed corner, not the sprite's box: on a screen 480 wide, x above 410 and
    // y below 40. It is tested before the rows, so a row scrolled beneath it can't take the touch.
    if (point.x > w - 70 && point.y < 40) {
        GameEngineAudio::Instance()->playEffect("click.wav");
        back();
        return true;
    }
    // The handler may hide the screen, which empties the list: walk a copy.
    const std::vector<Ref<GameEngineMoreGamesNode>> rows = nodeMoreGames_;
    // The copied references also keep a row alive while its own handler runs, even if hide has
    // emptied the list meanwhile.
    for (const auto& row : rows)
        if (row->handleTouch(point)) return true;
    // Only a touch that no row accepted can start a drag. The touch is still claimed, so that its
    // moves and end reach this layer.
    scroller_.touchBegan(point);
    return true;
}

void GameEngineMenuMoreGamesLayer::touchMovedTo(CGPoint point) { scroller_.touchMoved(point); }

void GameEngineMenuMoreGamesLayer::touchEndedAt(CGPoint point) { scroller_.touchEnded(point); }

// Runs from show until hide. Clamping each step, and not just the end of a drag, also limits the
// movement that continues after release.
void GameEngineMenuMoreGamesLayer::update(float) {
    // A list shorter than the screen stays at the top.
    scrollOffset_ = GameEngineListScroller::clamp(scroller_.step(scrollOffset_), static_cast<int>(nodeMoreGames_.size()),
                                                  kRowHeight, GameEngineDevice::Instance()->logicalScreenSize().height, 40);
    relayout();
}
