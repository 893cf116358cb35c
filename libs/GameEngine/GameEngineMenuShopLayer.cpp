/*
 * Lists the products of the in-app purchase service as scrolling rows and starts purchases and
 * restores. Opening the screen registers it as the service's delegate and asks for the products;
 * the rows appear only when the purchaseNotification methods report back. A status label stands in
 * for the list while there is nothing to show. Row state is refreshed by relayout, which runs
 * every frame while the screen is open and after changes to a product. The destructor has to
 * detach the screen from the service.
 */
#include "GameEngineMenuShopLayer.h"

#include "Foundation/NSLog.h"
#include "GameEngineAudio.h"
#include "GameEngineDevice.h"
#include "GameEngineGL.h"
#include "GameEngineScene.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIEvent.h"

// The field entry is what lets the base class assign the element named "lbConnectionState" while
// it builds the layer, so the string must match the name in the menudata file.
NS_IMPLEMENT_CLASS(GameEngineMenuShopLayer, GameEngineMenuLayer,
    cls.method("ccTouchMoved:withEvent:", &GameEngineMenuShopLayer::ccTouchMoved);
    cls.method("ccTouchEnded:withEvent:", &GameEngineMenuShopLayer::ccTouchEnded);
    cls.field("lbConnectionState", &GameEngineMenuShopLayer::lbConnectionState_);
)

namespace {
// Returns null after logging when the image does not load, so the sprite members set from it may
// be null.
CCSprite* layerSprite(CCLayer* layer, const char* file) {
    CCSprite* sprite = CCSprite::spriteWithFile(file);
    if (sprite) layer->addChild(sprite, 1);
    else NSLog("GameEngineMenuShopLayer: no \"%s\"", file);
    return sprite;
}

void showAlert(const std::string& title, const std::string& message) {
    // No delegate and no further buttons are passed, so the screen is not told when the alert is
    // closed.
    UIAlertView::alertWithTitle(title, message, nullptr, "Back", {})->show();
}

// The Back button whole in the bottom right corner, a few points from both
// edges, at every screen size.
void placeShopBackButton(CCSprite* back) {
    if (!back) return;
    const CGSize screen = GameEngineDevice::Instance()->logicalScreenSize();
    const CGRect box = back->boundingBox();
    back->setPosition(CGPointMake(screen.width - box.size.width / 2 - 4, box.size.height / 2 + 4));
}

// A hit on the sprite's button area while it is shown fully opaque.
bool activeHit(CCSprite* sprite, CGPoint point) {
    // relayout hides the restore button while the list is empty, so a touch there is refused until
    // products are shown.
    return sprite && sprite->visible() && sprite->opacity() == 255 &&
           GameEngineNodeProtocol::hitsListButton(sprite, point);
}
}  // namespace

bool GameEngineMenuShopLayer::initFromDict(const std::string& fileName, const std::string& layerName) {
    if (!GameEngineMenuLayer::initFromDict(fileName, layerName)) return false;
    nodeProducts_.clear();
    spriteBack_ = layerSprite(this, "buttonBack.png");
    spriteHeader_ = layerSprite(this, "buttonShopHeader.png");
    spriteFooter_ = layerSprite(this, "buttonRestore.png");
    // Hidden until relayout finds at least one product row.
    NSSend(spriteFooter_, &CCNode::setVisible, false);
    placeShopBackButton(spriteBack_);
    // Can be checked only after the base initFromDict, which assigns the label. The screen works
    // without it: the status texts are then simply not shown.
    if (!lbConnectionState_) NSLog("GameEngineMenuShopLayer: %s has no label \"lbConnectionState\"", where());
    return true;
}

GameEngineMenuShopLayer::~GameEngineMenuShopLayer() {
    // The service outlives the screen: it must not call a screen that is gone.
    if (!delegateOfService_) return;
    // The service may not exist any more, in which case there is nothing to detach.
    if (GameEngineInAppPurchase* s = GameEngineInAppPurchase::existingInstance()) {
        // Each delegate is compared first, because another screen may have registered since and
        // must keep its registration.
        if (s->delegateProductInformation() == this) s->setDelegateProductInformation(nullptr);
        if (s->delegateTransaction() == this) s->setDelegateTransaction(nullptr);
    }
}

GameEngineInAppPurchase* GameEngineMenuShopLayer::service() const { return GameEngineInAppPurchase::Instance(); }

void GameEngineMenuShopLayer::show() {
    // A second call while open would discard the rows and ask the service for the products again.
    if (visible()) return;
    removeAllNodes();
    scrollOffset_ = 0;
    scroller_.reset();
    scheduleUpdate();
    showConnectionState();
    GameEngineMenuLayer::show();
    // The base show has just put the label back at its file position, so the correction must come
    // after it. That reset also means the correction starts from the same position at each opening
    // and does not add up.
    if (lbConnectionState_)
        lbConnectionState_->setPosition(
            GameEngineDevice::Instance()->fixAspectRatioPositionForPointX(lbConnectionState_->position()));
}

void GameEngineMenuShopLayer::hide() {
    removeAllNodes();
    unscheduleUpdate();
    GameEngineMenuLayer::hide();
}

void GameEngineMenuShopLayer::back() { backToMenu(); }

void GameEngineMenuShopLayer::backToMenu() {
    if (GameEngineScene* scene = sceneDelegate()) scene->showLayerWithName("LrMenu", {layerName()});
}

// Gives an empty string both for a missing label and for one without text.
std::string GameEngineMenuShopLayer::connectionStateText() const {
    return lbConnectionState_ ? lbConnectionState_->string() : std::string();
}

void GameEngineMenuShopLayer::setStatus(const std::string& text) {
    if (lbConnectionState_) lbConnectionState_->setString(text);
}

void GameEngineMenuShopLayer::showConnectionState() {
    NSSend(static_cast<CCNode*>(lbConnectionState_), &CCNode::setVisible, true);
    GameEngineInAppPurchase* s = service();
    // Registered before the request, so that an answer given during the call already reaches this
    // screen.
    s->setDelegateProductInformation(this);
    s->setDelegateTransaction(this);
    // Tells the destructor that there may be registrations to undo.
    delegateOfService_ = true;
    // Set before the request as well; written afterwards, it could overwrite the text of an
    // immediate answer.
    setStatus("Connecting to store...");
    if (s->enabled()) s->getProductInformation();
    else setStatus("In App Purchases are disabled on this device");
    relayout();
}

void GameEngineMenuShopLayer::showProductsList() {
    NSSend(static_cast<CCNode*>(lbConnectionState_), &CCNode::setVisible, false);
    GameEngineInAppPurchase* s = service();
    // Stops at the first index without a product. Rows are appended, so the list must be empty
    // beforehand: show and showRestoringPurchases both clear it before making their request.
    for (unsigned i = 0; GameEngineInAppProduct* p = s->getProductWithIndex(i); ++i)
        addNode(GameEngineShopNode::nodeWithProduct(p, this));
    relayout();
}

void GameEngineMenuShopLayer::showRestoringPurchases() {
    removeAllNodes();
    // With the list now empty this hides the restore button, so a second restore can't be started
    // while one is running.
    relayout();
    scrollOffset_ = 0;
    scroller_.reset();
    setStatus("Restoring purchases\n          Please Wait...");
    NSSend(static_cast<CCNode*>(lbConnectionState_), &CCNode::setVisible, true);
    service()->restorePurchases();
}

void GameEngineMenuShopLayer::purchaseProductClicked(GameEngineShopNode* row) {
    GameEngineInAppProduct* p = row ? row->product() : nullptr;
    // While a purchase of the product is marked as in progress, further taps on its row are
    // ignored.
    if (!p || p->purchaseInProgress() || !p->consumable()) return;
    service()->purchaseProduct(p);
    // relayout calls update on each row, which is how a row picks up a changed product state.
    relayout();
}

void GameEngineMenuShopLayer::addNode(GameEngineShopNode* row) {
    if (row) nodeProducts_.emplace_back(row);
}

void GameEngineMenuShopLayer::removeAllNodes() {
    for (const auto& row : nodeProducts_) row->removeFromLayer();
    nodeProducts_.clear();
}

// Places everything from scrollOffset_ alone, so it can be repeated at any time. With a height of
// 320 and offset 0 the first row lies at 230, and each further row kRowHeight lower.
void GameEngineMenuShopLayer::relayout() {
    GameEngineDevice* device = GameEngineDevice::Instance();
    const CGSize screen = device->logicalScreenSize();
    NSSend(spriteHeader_, &CCNode::setPosition,
           device->fixAspectRatioPositionForPointX(
               CGPointMake(240, screen.height - 8 + static_cast<float>(scrollOffset_))));
    int y = static_cast<int>(screen.height - 20 - 70) + scrollOffset_;
    for (const auto& row : nodeProducts_) {
        row->update();
        row->setYPosition(y);
        y -= kRowHeight;
    }
    if (!nodeProducts_.empty()) {
        NSSend(spriteFooter_, &CCNode::setVisible, true);
        // After the loop y is one step below the last row, so the restore button takes the place
        // the next row would have had and scrolls with the list.
        NSSend(spriteFooter_, &CCNode::setPosition, CGPointMake(screen.width / 2, static_cast<float>(y)));
    } else {
        NSSend(spriteFooter_, &CCNode::setVisible, false);
    }
}

bool GameEngineMenuShopLayer::ccTouchBegan(UITouch* touch, UIEvent*) {
    if (!visible()) return false;
    return touchBeganAt(GameEngineGL::Instance()->getGLPointFromTouch(touch));
}

void GameEngineMenuShopLayer::ccTouchMoved(UITouch* touch, UIEvent*) {
    if (visible()) touchMovedTo(GameEngineGL::Instance()->getGLPointFromTouch(touch));
}

void GameEngineMenuShopLayer::ccTouchEnded(UITouch* touch, UIEvent*) {
    if (visible()) touchEndedAt(GameEngineGL::Instance()->getGLPointFromTouch(touch));
}

// Tries the back corner, the rows and the restore button in that order, and starts a drag only if
// none of them takes the touch. While the screen is visible each touch is claimed, so nothing
// behind it reacts.
bool GameEngineMenuShopLayer::touchBeganAt(CGPoint point) {
    if (!visible()) return false;
    const float w = GameEngineDevice::Instance()->logicalScreenSize().width;
    if (point.x > w - 70 && point.y < 40) {
        GameEngineAudio::Instance()->playEffect("click.wav");
        back();
        return true;
    }
    // A purchase may change the list: walk a copy.
    const std::vector<Ref<GameEngineShopNode>> rows = nodeProducts_;
    for (const auto& row : rows)
        if (row->handleTouch(point)) return true;
    if (activeHit(spriteFooter_, point)) {
        GameEngineAudio::Instance()->playEffect("click.wav");
        showRestoringPurchases();
        return true;
    }
    scroller_.touchBegan(point);
    return true;
}

void GameEngineMenuShopLayer::touchMovedTo(CGPoint point) { scroller_.touchMoved(point); }

void GameEngineMenuShopLayer::touchEndedAt(CGPoint point) { scroller_.touchEnded(point); }

void GameEngineMenuShopLayer::update(float) {
    // The count covers the product rows only; the restore button below them is not part of it.
    scrollOffset_ = GameEngineListScroller::clamp(scroller_.step(scrollOffset_), static_cast<int>(nodeProducts_.size()),
                                                  kRowHeight, GameEngineDevice::Instance()->logicalScreenSize().height,
                                                  100);
    relayout();
}

void GameEngineMenuShopLayer::purchaseNotificationGotProductInformation(GameEngineInAppPurchase*, int count) {
    // The count only separates success from failure; the rows themselves are fetched from the
    // service by index. On zero the status label stays visible with the failure text.
    if (count != 0) {
        showProductsList();
        return;
    }
    setStatus("Can't connect to store");
    showAlert("In App Purchase", "Can't connect to the App Store. Please check your internet settings");
}

void GameEngineMenuShopLayer::purchaseNotificationRestoreCompletedSuccess(GameEngineInAppPurchase*, bool) {
    // The result flag is ignored on purpose of the display: showRestoringPurchases emptied the
    // list, so it has to be filled again whether or not the restore succeeded.
    showProductsList();
}

void GameEngineMenuShopLayer::purchaseNotificationDidFailPaymentForProduct(GameEngineInAppPurchase*,
                                                                           GameEngineInAppProduct* product,
                                                                           SKPaymentTransaction*, NSError* error) {
    // Cleared first, because purchaseProductClicked refuses the product as long as this is set.
    if (product) product->setPurchaseInProgress(false);
    // Code 2 is StoreKit's payment cancelled error, so a player who backs out of the purchase sees
    // no alert.
    if (!error || error->code() != 2) showAlert("Shop", error ? error->localizedDescription() : "");
    relayout();
}

void GameEngineMenuShopLayer::purchaseNotificationDidFinishPaymentForProduct(GameEngineInAppPurchase* service,
                                                                             GameEngineInAppProduct* product,
                                                                             SKPaymentTransaction* transaction) {
    if (!product) return;
    product->setPurchaseInProgress(false);
    NSLog("purchased: '%s'", product->productId());
    // Only the low 32 bits of the address are logged, to fit the eight hex digits of the format on
    // 64-bit devices.
    NSLog("purchasedDelegate %08X",
          static_cast<unsigned>(reinterpret_cast<uintptr_t>(product->unlockDelegate()) & 0xFFFFFFFFu));
    service->unlockProduct(product, transaction);
    // Comes after unlockProduct, so the rows are refreshed from the state the unlocking left
    // behind.
    relayout();
}
