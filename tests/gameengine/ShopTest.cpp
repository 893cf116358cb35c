// The purchase service and the shop screen over the store, on a headless GL
// context with the project's bundle (its menu file, pictures, fonts and store
// catalogue), a scratch home and the main run loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CCTextureCache.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSRunLoop.h"
#include "GLTestContext.h"
#include "GameEngineInAppPurchase.h"
#include "GameEngineMenuLayer.h"
#include "GameEngineMenuShopLayer.h"
#include "GameEngineStorage.h"
#include "Platforms/CCTouchDispatcher.h"
#include "SimpleAudioEngine.h"
#include "StoreKit/SKPaymentQueue.h"
#include "StoreKit/SKStore.h"
#include "TestPaths.h"
#include "UIKit/UIAlertView.h"

namespace {

// Runs the shop layer and the purchase service against a scripted store and follows a purchase
// from the touch through the payment queue to the seeds in storage. The store answers through the
// main run loop, so a test acts, drains the loop here and then checks; the limit of 100 passes
// keeps endless work from hanging it. launch() replaces the service as a new start would, and
// showShop() opens a new layer. Queue, store, storage and caches are shared by the whole process,
// so the fixture resets them before and after each test.
void drainShopRunLoop() {
    for (int i = 0; i < 100 && NSRunLoop::mainRunLoop()->runOnce(0); ++i) {
    }
}

// Grants the seed pack as the game does: 15 seeds more, whole threes kept.
class SeedGranter : public GameEngineInAppPurchaseUnlockDelegate {
public:
    int grants = 0;
    // Runs inside the unlock call, when the seeds are already set but the transaction is not yet
    // finished; one test uses that moment to copy the transactions file.
    std::function<void()> onGrant;
    void purchaseNotificationUnlockProduct(GameEngineInAppPurchase*, GameEngineInAppProduct*, int reason) override {
        EXPECT_EQ(reason, 0);
        ++grants;
        GameEngineStorage* s = GameEngineStorage::Instance();
        // The integer division drops what does not make a whole three: 0 gives 15, 15 gives 30,
        // and 1 would give 16 / 3 * 3 = 15.
        s->setValueForKey("seeds", (s->getIntValueForKey("seeds") + 15) / 3 * 3);
        if (onGrant) onGrant();
    }
};

class ShopTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok());
        previousHome = NSHomeDirectory();
        previousBundle = NSBundle::mainBundle()->bundlePath();
        NSSetHomeDirectory(home.path());
        NSBundle::setMainBundlePath(std::string(BIRD_SOURCE_DIR) + "/resources");
        GameEngineMenuLayer::purgeMenudataCache();
        GameEngineStorage::reset();
        SKStore::defaultStore()->resetScript();
        // This must follow the change of home, because the queue's transactions file lies under
        // it; launch() then attaches a service to the fresh queue.
        SKPaymentQueue::relaunch();
        launch();
    }
    void TearDown() override {
        for (UIAlertView* a : UIAlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(-1, false);
        // The layer goes before the service it was showing products from.
        if (shop) shop->hide();
        shop = nullptr;
        service = nullptr;
        // Callbacks still waiting run now, while the scratch home and the project's bundle are in
        // place; the paths are put back last.
        drainShopRunLoop();
        SKPaymentQueue::relaunch();
        SKStore::defaultStore()->resetScript();
        GameEngineMenuLayer::purgeMenudataCache();
        CCTouchDispatcher::sharedDispatcher()->removeAllDelegates();
        SimpleAudioEngine::end();
        CCTextureCache::purgeSharedTextureCache();
        GameEngineStorage::reset();
        NSBundle::setMainBundlePath(previousBundle);
        NSSetHomeDirectory(previousHome);
    }
    // A start of the application as far as the store goes: a new service
    // observing the queue, with the given products registered.
    void launch(std::vector<std::pair<std::string, bool>> products = {{"SeedPack5", true},
                                                                      {"UnlockAllBirds", false},
                                                                      {"Burpy", false}}) {
        // The old service is released first. A plain assignment would build the new one while the
        // old one was still alive, and Instance() is expected to be the new one.
        service = nullptr;
        service = Ref<GameEngineInAppPurchase>::adopt(
            NSMake<GameEngineInAppPurchase>([](GameEngineInAppPurchase* p) { return p->init(); }));
        ASSERT_EQ(GameEngineInAppPurchase::Instance(), service.get());
        const std::pair<const char*, const char*> images[] = {{"SeedPack5", "inAppSeeds.png"},
                                                              {"UnlockAllBirds", "inAppBirdPack.png"},
                                                              {"Burpy", "inAppBurpy.png"},
                                                              {"Perky", "inAppPerky.png"}};
        for (const auto& [id, consumable] : products) {
            // A product without an entry in the table would be registered with an empty picture
            // name.
            std::string image;
            for (const auto& [pid, file] : images)
                if (id == pid) image = file;
            service->addProduct(GameEngineInAppProduct::productWithId(id, image, consumable));
        }
        // The delegate is set again for each new service, and it is always the same granter, so
        // its count runs on across launches.
        service->setUnlockDelegateForProduct("SeedPack5", &granter);
    }
    GameEngineMenuShopLayer* showShop() {
        // The fixture's Ref owns the layer; the returned pointer is good only until shop is
        // cleared or the next showShop() replaces it.
        shop = Ref<GameEngineMenuShopLayer>::adopt(NSMake<GameEngineMenuShopLayer>(
            [](GameEngineMenuShopLayer* l) { return l->initFromDict("menu", "LrShop"); }));
        EXPECT_TRUE(shop);
        shop->show();
        return shop.get();
    }
    static std::vector<UIAlertView*> alerts() { return UIAlertView::visibleAlerts(); }
    int seeds() const { return GameEngineStorage::Instance()->getIntValueForKey("seeds"); }
    void writeCatalogue(const std::string& text) {
        // The stream closes at the end of the statement, so the text is on disk before the store
        // is given the path.
        std::ofstream(bundle.file("InAppProducts.plist")) << text;
        SKStore::defaultStore()->setConfigurationPath(bundle.file("InAppProducts.plist"));
    }
    // The same coordinates are passed to touchBeganAt() as the tap; for a row at 230 this is y
    // 186.
    static CGPoint buyButtonOf(GameEngineShopNode* row) { return row->spriteGetIt()->position(); }

    // Members are destroyed from the bottom up: the layer, the service, then the granter the
    // service points to, and the GL context after all of them. Keep that order when adding
    // members.
    GLTestContext gl{64, 64};
    NSAutoreleasePool pool;
    ScratchDir home, bundle;
    std::string previousHome, previousBundle;
    SeedGranter granter;
    Ref<GameEngineInAppPurchase> service;
    Ref<GameEngineMenuShopLayer> shop;
};

TEST_F(ShopTest, ThreeProductsSitInRowsAndTheOffsetStopsAtTheLastOne) {
    GameEngineMenuShopLayer* s = showShop();
    EXPECT_EQ(s->connectionStateText(), "Connecting to store...");
    EXPECT_TRUE(s->nodeProducts().empty()) << "the store answers later";
    drainShopRunLoop();
    ASSERT_EQ(s->nodeProducts().size(), 3u);
    EXPECT_FALSE(s->lbConnectionState()->visible());
    // Rows are 140 points apart, starting at 230: 230, 90, -50.
    const int ys[] = {230, 90, -50};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s->nodeProducts()[i]->yPos(), ys[i]);
    GameEngineShopNode* seedsRow = s->nodeProducts()[0];
    EXPECT_EQ(seedsRow->title()->string(), "A bag of seeds");
    EXPECT_EQ(seedsRow->price()->string(), "Price: $0.99");
    EXPECT_EQ(seedsRow->spriteGetIt()->opacity(), 255);
    EXPECT_EQ(buyButtonOf(seedsRow).x, 420);
    EXPECT_EQ(buyButtonOf(seedsRow).y, 186);
    EXPECT_EQ(s->nodeProducts()[1]->price()->string(), "You already own this item.");
    EXPECT_EQ(s->nodeProducts()[1]->spriteGetIt()->opacity(), 128);
    EXPECT_TRUE(s->spriteFooter()->visible());
    // The footer takes the place a fourth row would have: 230 - 3 x 140 = -190.
    EXPECT_EQ(s->spriteFooter()->position().y, -190);
    EXPECT_EQ(s->spriteHeader()->position().y, 312);

    // With three rows the offset ends up between 0 and 200, so the third row rises at most from
    // -50 to 150, and a negative offset goes back to 0.
    s->setScrollOffset(1000);
    s->update(1 / 60.f);
    EXPECT_EQ(s->scrollOffset(), 200);  // 3 x 140 - 320 + 100
    EXPECT_EQ(s->nodeProducts()[2]->yPos(), 150);
    s->setScrollOffset(-7);
    s->update(1 / 60.f);
    EXPECT_EQ(s->scrollOffset(), 0);
}

TEST_F(ShopTest, AFlickKeepsScrollingAndADimmedBuyButtonDragsInstead) {
    // This replaces the service made in SetUp. A fourth row raises the limit to 4 x 140 - 320 +
    // 100 = 340, which leaves the flick room to run out by itself.
    launch({{"SeedPack5", true}, {"UnlockAllBirds", false}, {"Burpy", false}, {"Perky", false}});
    GameEngineMenuShopLayer* s = showShop();
    drainShopRunLoop();
    ASSERT_EQ(s->nodeProducts().size(), 4u);
    // The owned product's button (opacity 128) takes no purchase: a drag starts.
    EXPECT_TRUE(s->touchBeganAt(buyButtonOf(s->nodeProducts()[1])));
    EXPECT_TRUE(s->scroller().touchDown());
    s->touchMovedTo(CGPointMake(420, 58));  // 12 points up from the button at y 46
    s->update(1 / 60.f);
    EXPECT_EQ(s->scrollOffset(), 12);
    s->touchEndedAt(CGPointMake(420, 58));
    s->update(1 / 60.f);
    // After the release each update divides the advance by 1.2: 12, 10, 8.333. The offset follows
    // as 12 + 10 = 22, and then 30.33, which is held as 30.
    EXPECT_FLOAT_EQ(s->scroller().touchAdvance(), 10.f);
    EXPECT_EQ(s->scrollOffset(), 22);
    s->update(1 / 60.f);
    EXPECT_NEAR(s->scroller().touchAdvance(), 8.333f, 0.001f);
    EXPECT_EQ(s->scrollOffset(), 30);
    // Division alone would still leave about 0.006 after 40 more updates, so an exact 0 shows that
    // small advances are cut off.
    for (int i = 0; i < 40; ++i) s->update(1 / 60.f);
    EXPECT_EQ(s->scroller().touchAdvance(), 0.f);
    EXPECT_EQ(SKPaymentQueue::defaultQueue()->transactions()->count(), 0u);
}

TEST_F(ShopTest, TwoQuickTapsBuyOnceAndTheSeedsArriveOnce) {
    GameEngineMenuShopLayer* s = showShop();
    drainShopRunLoop();
    GameEngineShopNode* row = s->nodeProducts()[0];
    EXPECT_TRUE(s->touchBeganAt(buyButtonOf(row)));
    // touchBeganAt() answers true for a purchase and for a drag alike; the scroller's state tells
    // which of them began.
    EXPECT_FALSE(s->scroller().touchDown());
    EXPECT_EQ(row->price()->string(), "Purchasing... Please wait...");
    // The run loop has not been drained since the first tap, so that purchase is still open and
    // this tap must not queue a second payment.
    EXPECT_TRUE(s->touchBeganAt(buyButtonOf(row)));
    EXPECT_TRUE(s->scroller().touchDown()) << "the second tap finds the purchase under way";
    EXPECT_EQ(SKPaymentQueue::defaultQueue()->transactions()->count(), 1u);
    drainShopRunLoop();
    EXPECT_EQ(granter.grants, 1);
    EXPECT_EQ(seeds(), 15);
    EXPECT_EQ(row->price()->string(), "Price: $0.99");
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(SKPaymentQueue::defaultQueue()->transactions()->count(), 0u) << "finished";
    // The shared storage would answer from memory; this separate object shows what reached the
    // file.
    auto* saved = NSMakeAutoreleased<GameEngineStorage>([](GameEngineStorage* st) { return st->initWithFile("gamedata.plist"); });
    EXPECT_EQ(saved->getIntValueForKey("seeds"), 15) << "the grant is on disk before the transaction is finished";
}

TEST_F(ShopTest, ACancelledPaymentIsQuietAndOtherFailuresShowTheShopAlert) {
    GameEngineMenuShopLayer* s = showShop();
    drainShopRunLoop();
    GameEngineShopNode* row = s->nodeProducts()[0];
    SKStore::defaultStore()->setOutcomeForProduct("SeedPack5", SKStore::Outcome::cancelled());
    s->purchaseProductClicked(row);
    drainShopRunLoop();
    EXPECT_TRUE(alerts().empty());
    // The flag has to be cleared after a cancel too, or the second purchase below could not start.
    EXPECT_FALSE(row->product()->purchaseInProgress());

    SKStore::defaultStore()->setOutcomeForProduct("SeedPack5", SKStore::Outcome::failed(5, "Your card was declined."));
    s->purchaseProductClicked(row);
    drainShopRunLoop();
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->title(), "Shop");
    EXPECT_EQ(alerts()[0]->message(), "Your card was declined.");
    EXPECT_EQ(alerts()[0]->buttonTitles(), std::vector<std::string>{"Back"});
    EXPECT_EQ(row->price()->string(), "Price: $0.99");
    EXPECT_EQ(granter.grants, 0);
    // Cancelled and failed transactions are finished as well, so neither stays in the queue to be
    // delivered again.
    EXPECT_EQ(SKPaymentQueue::defaultQueue()->transactions()->count(), 0u);
}

TEST_F(ShopTest, DisabledPaymentsAndAStoreThatCannotAnswerShowTheirStatus) {
    writeCatalogue("<plist><dict><key>PaymentsEnabled</key><false/><key>Products</key><array/></dict></plist>");
    GameEngineMenuShopLayer* s = showShop();
    // This status is there at once, before the run loop is drained, and the drain then adds
    // neither products nor an alert.
    EXPECT_EQ(s->connectionStateText(), "In App Purchases are disabled on this device");
    drainShopRunLoop();
    EXPECT_TRUE(s->nodeProducts().empty());
    EXPECT_TRUE(alerts().empty());
    s->hide();

    for (const char* why : {"missing catalogue", "request error"}) {
        SCOPED_TRACE(why);
        // Clears what the previous case scripted, so that each pass fails for its own reason.
        SKStore::defaultStore()->resetScript();
        if (std::string(why) == "missing catalogue") SKStore::defaultStore()->setConfigurationPath(bundle.file("none.plist"));
        else SKStore::defaultStore()->setProductsRequestError(SKStore::error(0, "offline"));
        s = showShop();
        drainShopRunLoop();
        EXPECT_EQ(s->connectionStateText(), "Can't connect to store");
        EXPECT_TRUE(s->lbConnectionState()->visible());
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0]->title(), "In App Purchase");
        EXPECT_EQ(alerts()[0]->message(), "Can't connect to the App Store. Please check your internet settings");
        // Without this the alert would still be visible in the next pass, which expects exactly
        // one.
        alerts()[0]->dismissWithClickedButtonIndex(0, false);
        s->hide();
    }
}

TEST_F(ShopTest, AFailedRestoreStillListsTheProducts) {
    GameEngineMenuShopLayer* s = showShop();
    drainShopRunLoop();
    SKStore::defaultStore()->setRestoreError(SKStore::error(0, "offline"));
    // The footer lies at y -190, below the screen; calling the layer directly reaches it without
    // scrolling first.
    EXPECT_TRUE(s->touchBeganAt(s->spriteFooter()->position()));
    EXPECT_EQ(s->connectionStateText(), "Restoring purchases\n          Please Wait...");
    // The rows are taken away while the restore runs and must come back after its failure, without
    // an alert.
    EXPECT_TRUE(s->nodeProducts().empty());
    EXPECT_FALSE(s->spriteFooter()->visible());
    drainShopRunLoop();
    EXPECT_EQ(s->nodeProducts().size(), 3u);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(ShopTest, ALeftOverSeedPackIsGrantedOnceAcrossRestarts) {
    // First run: the purchase is granted and saved, and the program dies
    // before the transaction is finished (the transactions file as it was then).
    std::string unfinished;
    // The copy is taken during the grant, so it still holds the open transaction. The second grant
    // further down overwrites it, when it is no longer needed.
    granter.onGrant = [&] {
        std::ifstream in(SKPaymentQueue::transactionsFile());
        unfinished.assign(std::istreambuf_iterator<char>(in), {});
    };
    GameEngineMenuShopLayer* s = showShop();
    drainShopRunLoop();
    s->purchaseProductClicked(s->nodeProducts()[0]);
    drainShopRunLoop();
    ASSERT_EQ(granter.grants, 1);
    // Makes sure the copy really contains the purchase; with an empty one the next launch would
    // have nothing to deliver and prove nothing.
    ASSERT_NE(unfinished.find("SeedPack5"), std::string::npos);
    s->hide();
    shop = nullptr;
    // The old state goes back only after the last drain of the first run, which finished the
    // transaction, and before relaunch(), which reads the file.
    std::ofstream(SKPaymentQueue::transactionsFile()) << unfinished;

    // Next launch, no shop open: delivered again, finished, not granted again.
    SKPaymentQueue::relaunch();
    launch();
    // Capturing starts before the drain because the transaction is delivered, and the message
    // logged, during it.
    NSLogCapture log;
    drainShopRunLoop();
    EXPECT_TRUE(log.contains("was granted before"));
    EXPECT_EQ(granter.grants, 1);
    EXPECT_EQ(seeds(), 15);
    EXPECT_EQ(SKPaymentQueue::defaultQueue()->transactions()->count(), 0u);

    // A purchase left pending at quit settles at the next launch and is granted then.
    service->getProductInformation();
    drainShopRunLoop();
    SKStore::defaultStore()->setOutcomeForProduct("SeedPack5", SKStore::Outcome::purchasing());
    service->purchaseProduct(service->getProductWithId("SeedPack5"));
    drainShopRunLoop();
    EXPECT_EQ(seeds(), 15);
    EXPECT_EQ(SKPaymentQueue::defaultQueue()->transactions()->count(), 1u);
    // The script is reset before the relaunch, so the kept payment no longer stays at purchasing
    // and can settle.
    SKStore::defaultStore()->resetScript();
    SKPaymentQueue::relaunch();
    launch();
    drainShopRunLoop();
    // The second purchase is a new transaction, so it is granted: 15 + 15 = 30 seeds.
    EXPECT_EQ(granter.grants, 2);
    EXPECT_EQ(seeds(), 30);
}

TEST_F(ShopTest, ATransactionOfAnUnknownProductIsLoggedAndLeftUnfinished) {
    NSLogCapture log;
    // Perky is not among the products launch() registers by default, and the payment goes straight
    // to the queue, so the service first hears of it when the transaction arrives. It grants
    // nothing and leaves the transaction in the queue, hence the count of 1.
    SKPaymentQueue::defaultQueue()->addPayment(SKPayment::paymentWithProductIdentifier("Perky"));
    drainShopRunLoop();
    EXPECT_TRUE(log.contains("for the unknown product 'Perky' left unfinished"));
    EXPECT_EQ(SKPaymentQueue::defaultQueue()->transactions()->count(), 1u);
}

}  // namespace
