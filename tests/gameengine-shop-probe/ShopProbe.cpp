// The engine's start-up showing the shop screen over the project's bundle,
// for the tests that draw it and buy through it with scripted touches across
// restarts (one process per start).
//
//   shop_probe --home DIR --resources DIR [--outcome PRODUCT=STATE]... [platform options]
//       Starts through GameEngineAppDelegate with an engine object that
//       registers the game's four store products, the seed pack granting 15
//       seeds; runGame builds the scene "ScGame" of "menu.menudata" over a
//       light backdrop standing in for the game's own scene and shows its
//       shop layer "LrShop". STATE is purchased, cancelled, purchasing or
//       failed: how the store settles that product's payments in this run.
//       Prints "seeds N" (the stored count) when the application ends.
#include <cstdio>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCLayerColor.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "GameEngineAppDelegate.h"
#include "GameEngineBase.h"
#include "GameEngineInAppPurchase.h"
#include "GameEngineMenuShopLayer.h"
#include "GameEngineScene.h"
#include "GameEngineStorage.h"
#include "OFUserOptionsKeys.h"
#include "StoreKit/SKStore.h"
#include "UIKit/UIApplication.h"

// The layer class the scene makes for "LrShop".
class LrShop : public GameEngineMenuShopLayer {
    NS_CLASS(LrShop, GameEngineMenuShopLayer)
};
NS_IMPLEMENT_CLASS(LrShop, GameEngineMenuShopLayer)

// Grants the seed pack as the game does: 15 seeds more, whole threes kept.
class SeedGranter : public GameEngineInAppPurchaseUnlockDelegate {
public:
    void purchaseNotificationUnlockProduct(GameEngineInAppPurchase*, GameEngineInAppProduct* product, int) override {
        GameEngineStorage* s = GameEngineStorage::Instance();
        s->setValueForKey("seeds", (s->getIntValueForKey("seeds") + 15) / 3 * 3);
        NSLog("probe: granted %s, seeds now %d", product->productId(), s->getIntValueForKey("seeds"));
    }
};

class GameEngine : public GameEngineBase {
    NS_CLASS(GameEngine, GameEngineBase)

    void registerInAppPurchaseProducts() override {
        GameEngineInAppPurchase* service = GameEngineInAppPurchase::Instance();
        service->addProduct(GameEngineInAppProduct::productWithId("UnlockAllBirds", "inAppBirdPack.png", false));
        service->addProduct(GameEngineInAppProduct::productWithId("Burpy", "inAppBurpy.png", false));
        service->addProduct(GameEngineInAppProduct::productWithId("Perky", "inAppPerky.png", false));
        service->addProduct(GameEngineInAppProduct::productWithId("SeedPack5", "inAppSeeds.png", true));
        static SeedGranter granter;
        service->setUnlockDelegateForProduct("SeedPack5", &granter);
    }
    void runGame() override {
        GameEngineScene* scene = GameEngineScene::sceneFromFile("menu", "ScGame");
        scene->addChild(CCLayerColor::layerWithColor(ccc4(214, 196, 156, 255)), -1);
        scene->showLayerWithName("LrShop");
        CCDirector::sharedDirector()->runWithScene(scene);
    }
};
NS_IMPLEMENT_CLASS(GameEngine, GameEngineBase)

int main(int argc, char** argv) {
    NSException::installUncaughtHandler();
    NSAutoreleasePool pool;
    std::vector<std::string> platformArgs = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--home" && i + 1 < argc) {
            NSSetHomeDirectory(argv[++i]);
            // The player answered the social network's question ("No Thanks")
            // on an earlier start: these runs are about the game, and a fresh
            // home's first start would show the approval screen over it.
            NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
            if (!defaults->objectForKey(kOFUserOptionUserRivorApproval))
                defaults->setObject(NSString::stringWithString("NO"), kOFUserOptionUserRivorApproval);
        } else if (a == "--resources" && i + 1 < argc) {
            NSBundle::setMainBundlePath(argv[++i]);
        } else if (a == "--outcome" && i + 1 < argc) {
            const std::string spec = argv[++i];
            const size_t eq = spec.find('=');
            const std::string product = spec.substr(0, eq), state = eq == std::string::npos ? "" : spec.substr(eq + 1);
            SKStore::Outcome outcome = SKStore::Outcome::purchased();
            if (state == "cancelled") outcome = SKStore::Outcome::cancelled();
            else if (state == "purchasing") outcome = SKStore::Outcome::purchasing();
            else if (state == "failed") outcome = SKStore::Outcome::failed(5, "Your card was declined.");
            SKStore::defaultStore()->setOutcomeForProduct(product, outcome);
        } else {
            platformArgs.push_back(a);
        }
    }
    std::vector<char*> args;
    for (std::string& a : platformArgs) args.push_back(a.data());
    const int status = UIApplicationMain(static_cast<int>(args.size()), args.data(), "",
                                         GameEngineAppDelegate::staticClass()->name());
    std::printf("seeds %d\n", GameEngineStorage::Instance()->getIntValueForKey("seeds"));
    std::fflush(stdout);
    CCDirector::purgeSharedDirector();
    return status;
}
