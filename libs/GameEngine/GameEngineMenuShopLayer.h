#pragma once
// The engine's shop screen: a menu layer that connects to the store through
// the purchase service, lists one row per registered product under a header
// (scrolling by drag and flick), with a restore button below the rows and a
// back button in the bottom right corner, starts purchases and restores, and
// reports store failures in alerts. The status line is the layer's label
// "lbConnectionState". The game's shop subclasses it for its own navigation.
#include <string>
#include <vector>

#include "CCSprite.h"
#include "Foundation/Ref.h"
#include "GameEngineInAppPurchase.h"
#include "GameEngineLabel.h"
#include "GameEngineListScroller.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineShopNode.h"

class GameEngineMenuShopLayer : public GameEngineMenuLayer,
                                public GameEngineInAppPurchaseProductInformationDelegate,
                                public GameEngineInAppPurchaseTransactionDelegate {
    NS_CLASS(GameEngineMenuShopLayer, GameEngineMenuLayer)

    static constexpr int kRowHeight = 140;

    bool initFromDict(const std::string& fileName, const std::string& layerName) override;
    ~GameEngineMenuShopLayer() override;

    void show() override;
    void hide() override;
    void back();
    virtual void backToMenu();

    void showConnectionState();
    void showProductsList();
    void showRestoringPurchases();
    void purchaseProductClicked(GameEngineShopNode* row);
    void addNode(GameEngineShopNode* row);
    void removeAllNodes();
    void relayout();

    bool ccTouchBegan(UITouch* touch, UIEvent* event) override;
    void ccTouchMoved(UITouch* touch, UIEvent* event) override;
    void ccTouchEnded(UITouch* touch, UIEvent* event) override;
    void update(float dt) override;
    // The same steps with logical points (the touch handlers convert).
    bool touchBeganAt(CGPoint point);
    void touchMovedTo(CGPoint point);
    void touchEndedAt(CGPoint point);

    // --- the purchase service's answers
    void purchaseNotificationGotProductInformation(GameEngineInAppPurchase* service, int count) override;
    void purchaseNotificationRestoreCompletedSuccess(GameEngineInAppPurchase* service, bool success) override;
    void purchaseNotificationDidFinishPaymentForProduct(GameEngineInAppPurchase* service,
                                                        GameEngineInAppProduct* product,
                                                        SKPaymentTransaction* transaction) override;
    void purchaseNotificationDidFailPaymentForProduct(GameEngineInAppPurchase* service, GameEngineInAppProduct* product,
                                                      SKPaymentTransaction* transaction, NSError* error) override;

    const std::vector<Ref<GameEngineShopNode>>& nodeProducts() const { return nodeProducts_; }
    int scrollOffset() const { return scrollOffset_; }
    void setScrollOffset(int offset) { scrollOffset_ = offset; }
    const GameEngineListScroller& scroller() const { return scroller_; }
    CCSprite* spriteBack() const { return spriteBack_; }
    CCSprite* spriteHeader() const { return spriteHeader_; }
    CCSprite* spriteFooter() const { return spriteFooter_; }
    GameEngineLabel* lbConnectionState() const { return lbConnectionState_; }
    // The status line's text ("" without a status line).
    std::string connectionStateText() const;

private:
    void setStatus(const std::string& text);
    // The purchase service this screen talks to (the engine's).
    GameEngineInAppPurchase* service() const;

    std::vector<Ref<GameEngineShopNode>> nodeProducts_;
    int scrollOffset_ = 0;
    CCSprite* spriteBack_ = nullptr;  // children of the layer
    CCSprite* spriteHeader_ = nullptr;
    CCSprite* spriteFooter_ = nullptr;
    GameEngineListScroller scroller_;
    GameEngineLabel* lbConnectionState_ = nullptr;  // a node of the layer
    bool delegateOfService_ = false;
};
