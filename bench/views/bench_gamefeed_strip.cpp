// The game feed strip with a feed of 10,000 items, scrolled along from the
// middle of the feed over a game frame: the client's own strip as a game
// embeds it (the landscape bar on the phone, in the game's key window), its
// items made from the seed configuration's two variants in turn with the
// bundle's layouts and pictures from the image cache, composited over a
// full-screen game frame, against the floor: raw OpenGL ES drawing the same
// textured quads with the same fills (ViewBenchListFloor.h). The strip keeps
// only the items near the screen in its scroll view, so the feed's length
// should not show in a frame. The ratio of CPU per frame is printed (medians
// of interleaved rounds); at most 1.2 is wanted.
//
//   ./build/rel/bench/bench_gamefeed_strip
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSData.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "OFGameFeedConfiguration.h"
#include "OFGameFeedContent.h"
#include "OFGameFeedItem.h"
#include "OFGameFeedView.h"
#include "OFJsonCoder.h"
#include "UIKit/UIScrollView.h"
#include "ViewBenchListScreen.h"

namespace {

constexpr long kItems = 10000;

// The seed configuration's variants, each alone, so that every run makes
// the same items: item i takes variant i % 2.
struct Variants {
    Variants() {
        NSData* file = NSData::dataWithContentsOfFile(std::string(BIRD_SOURCE_DIR) +
                                                      "/resources/webui.bundle/gamefeed/ios/config.json");
        json = OFJsonCoder::decodeJsonFromData(file);
        config = Ref<OFGameFeedConfiguration>::adopt(NSMake<OFGameFeedConfiguration>([&](OFGameFeedConfiguration* c) {
            return c->initWithJson(json, OFGameFeedConfiguration::validNibNames(VuzoVedev::getResourceBundle()),
                                   VuzoVedev::releaseVersionString());
        }));
        NSArray* all = config->configuration()->arrayForKey("post");
        for (unsigned i = 0; all && i < all->count(); ++i)
            each.emplace_back(
                NSDictionary::dictionaryWithObject(NSArray::arrayWithObject(all->objectAtIndex(i)), "post"));
    }
    Ref<NSObject> json;
    Ref<OFGameFeedConfiguration> config;
    std::vector<Ref<NSDictionary>> each;
};

// The feed as the server sends it.
NSArray* feed(long items) {
    static const char* const kinds[] = {"score", "challenge", "friend"};
    const std::vector<std::string> pictures = viewbench::cachedPictures();
    NSMutableArray* out = NSMutableArray::arrayWithCapacity(static_cast<unsigned>(items));
    for (long i = 0; i < items; ++i) {
        NSMutableDictionary* d = NSMutableDictionary::dictionary();
        d->setObject(NSString::stringWithString("post"), "type");
        d->setObject(NSString::stringWithString(kinds[i % 3]), "kind");
        d->setObject(NSString::stringWithString(std::to_string(i)), "id");
        d->setObject(NSString::stringWithString("Flyer " + std::to_string(100000 + i)), "title");
        d->setObject(NSString::stringWithString("flew " + std::to_string(1000 + i * 7 % 20000) + " m through the cave"),
                     "text");
        d->setObject(NSString::stringWithString("vuzovedev://dashboard/home"), "action");
        d->setObject(NSString::stringWithString(pictures[static_cast<size_t>(i) % pictures.size()]), "image_url");
        out->addObject(d);
    }
    return out;
}

// The strip on the game's key window, its feed arrived, scrolled along from
// the middle of the feed.
class StripScreen : public viewbench::Screen {
public:
    explicit StripScreen(const Variants& variants) {
        NSAutoreleasePool pool;
        window->makeKeyAndVisible();
        strip_ = OFGameFeedView::gameFeedViewWithSettings(nullptr);
        if (!strip_) return;
        std::vector<Ref<NSDictionary>> each = variants.each;
        Ref<NSDictionary> custom = variants.config->defaultCustomization();
        strip_->setItemMaker([each, custom](NSDictionary* data) -> OFGameFeedItem* {
            const size_t v = static_cast<size_t>(data->intForKey("id")) % each.size();
            return OFGameFeedItem::gameFeedItemWithCustom(custom, data, each[v], "", nullptr);
        });
        window->addSubview(strip_);
        // The configuration as the web-UI cache hands it over, then the feed's
        // answer.
        strip_->content()->processConfig(variants.json);
        strip_->content()->onResponseJSON(feed(kItems), 200);
        // The fades of the first showing run out before the scroll.
        NSRunLoop::currentRunLoop()->runUntil(NSClock::monotonic() + 1.2);
        window->layoutIfNeeded();
        UIScrollView* scroll = strip_->scrollView();
        start_ = (scroll->contentSize().width - scroll->frame().size.width) / 2;
        scrollTo(0);
    }
    ~StripScreen() override {
        if (strip_) strip_->removeFromSuperview();
        UIWindow::resignKeyWindow();
    }
    bool ok() const { return strip_ && strip_->display() == OFGameFeedView::DisplayItems; }
    void scrollTo(int frame) override {
        if (!strip_) return;
        strip_->scrollView()->setContentOffset(CGPointMake(start_ + travel(frame), 0));
        window->layoutIfNeeded();
    }

private:
    Ref<OFGameFeedView> strip_;
    float start_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    NSAutoreleasePool pool;
    viewbench::ClientBundle bundle;
    Variants variants;
    if (variants.each.empty()) {
        std::fprintf(stderr, "no variants in the seed configuration\n");
        return 1;
    }
    {
        StripScreen check(variants);
        if (!check.ok()) {
            std::fprintf(stderr, "the strip did not show the feed\n");
            return 1;
        }
    }
    return viewbench::runInterleaved(
        argc, argv, {{"game feed strip", [&variants] { return std::make_unique<StripScreen>(variants); }}},
        std::to_string(kItems) + " items");
}
