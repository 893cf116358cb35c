// Feed items made from the server's data through the client's own item
// layouts: which layout, how the data fills it, the labels and images a
// variant adds, file names from the data kept inside their folder, tinted
// images, and taps through the real touch input paced to one a 2 s.
#include <filesystem>
#include <fstream>

#include "CoreGraphics/CGImage.h"
#include "CTParagraphStyle.h"
#include "Foundation/NSData.h"
#include "Foundation/NSString.h"
#include "GameFeedFixture.h"
#include "ImageFixtures.h"
#include "OFControllerLoaderObjC.h"
#include "OFGameFeedConfiguration.h"
#include "OFGameFeedItem.h"
#include "OFJsonCoder.h"
#include "OFLinkLabel.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "ZMutableAttributedString.h"

namespace {

NSDictionary* feedItemJson(const std::string& text) {
    auto* d = dynamic_cast<NSDictionary*>(OFJsonCoder::decodeJson(text));
    EXPECT_NE(d, nullptr) << text;
    return d;
}

std::vector<OFLinkLabel*> labelsOf(UIView* item) {
    std::vector<OFLinkLabel*> out;
    for (UIView* v : item->subviews())
        if (auto* l = dynamic_cast<OFLinkLabel*>(v)) out.push_back(l);
    return out;
}

// A started client in landscape with the project's own item layouts.
struct ItemHost {
    ItemHost() {
        OFControllerLoaderObjC::registerResourceBundle(
            NSBundle::bundleWithPath(std::string(BIRD_SOURCE_DIR) + "/resources/OFResources_Universal.bundle"));
    }
    OFGameFeedItem* make(const std::string& configuration, const std::string& item, NSDictionary* layouts = nullptr) {
        return OFGameFeedItem::gameFeedItemWithCustom(feedItemJson(R"({"title_color":"#00FF00FF"})"), feedItemJson(item),
                                                      feedItemJson(configuration), folder.path(), layouts);
    }
    GameFeedClient client;
    ScratchDir folder;
};

TEST(GameFeedItem, FillsItsVariantsLayoutFromTheData) {
    ItemHost host;
    const std::vector<uint8_t> png = fixtures::encodeRGBAPNG(2, 2, std::vector<uint8_t>(16, 200));
    std::ofstream(host.folder.file("pic.png"), std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    const std::string config = R"({"post": [{"nib": ["OFGBIPost", "OFGBIPostLandscape"],
        "mappings": [{"tag": 1, "image_url": "{picture}"}, {"tag": 2, "text": "{user.name}", "color": "custom.title_color"},
                     {"tag": 3, "title": "{user.name}", "text": "scored {score}"}, {"tag": 9, "text": "none"}],
        "action": "vuzovedev://dashboard/profile?id=[user.id]", "analytics_name": "post_{kind}", "instance_key": "{id}"}]})";
    struct Case {
        const char* picture;
        bool loads;
    } cases[] = {{"pic.png", true}, {"../x.png", false}, {"/etc/x.png", false}, {"a/../../x.png", false}};
    for (const Case& c : cases) {
        OFGameFeedItem* item = host.make(config, std::string(R"({"type":"post","kind":"score","id":"7","score":"12",
            "user":{"name":"<color=#FF0000FF>Ann","id":"a&b"},"picture":")") + c.picture + R"("})");
        ASSERT_NE(item, nullptr) << c.picture;
        // Landscape takes the layout named so in the variant's list.
        EXPECT_EQ(item->frame().size.width, 170) << c.picture;
        auto* picture = dynamic_cast<UIImageView*>(item->viewWithTag(1));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->image() != nullptr, c.loads) << c.picture;
        auto* name = dynamic_cast<UILabel*>(item->viewWithTag(2));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), "<color=#FF0000FF>Ann");
        EXPECT_TRUE(name->textColor()->isEqual(UIColor::colorWithRed(0, 1, 0, 1)));
        // With a title the label gives way to a header-and-body label.
        EXPECT_EQ(item->viewWithTag(3), nullptr);
        EXPECT_EQ(item->action(), "vuzovedev://dashboard/profile?id=a%26b");
        EXPECT_EQ(item->analyticsName(), "post_score");
        EXPECT_EQ(item->instanceKey(), "7");
        EXPECT_EQ(item->itemType(), "post");
    }
    // No variant for the type, a layout that is no feed item, or none at all: no item.
    EXPECT_EQ(host.make(config, R"({"type":"other"})"), nullptr);
    EXPECT_EQ(host.make(R"({"post":[{"nib":["OFGBIOfflineOf"]}]})", R"({"type":"post"})"), nullptr);
    EXPECT_EQ(host.make(R"({"post":[{"nib":["OFGBIMissing"]}]})", R"({"type":"post"})"), nullptr);
}

TEST(GameFeedItem, BuildsItsOwnLabelsOnceWhenFirstShown) {
    ItemHost host;
    const std::string config = R"({"post": [{"nib": ["OFGBIBanner"], "views": [
        {"type": "label", "text": "Hi {user.name} <color=#00FF00FF>[score]</color>", "frame": ["4", "5", "120", "20"]},
        {"type": "label", "text": "three", "frame": ["1", "2", "3"]},
        {"type": "label", "frame": ["1", "2", "3", "4"]},
        {"type": "sticker"}, "missing", "row"]}]})";
    NSDictionary* layouts = feedItemJson(R"({"row": [{"type": "label", "text": "row"}]})");
    OFGameFeedItem* item = host.make(config, R"({"type":"post","user":{"name":"<color=#FF0000FF>x"},"score":"9"})", layouts);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(labelsOf(item).empty()) << "built only once it shows";
    item->wasPartlyShown();
    item->wasPartlyShown();
    const std::vector<OFLinkLabel*> labels = labelsOf(item);
    ASSERT_EQ(labels.size(), 3u);
    // The player's name is shown as it stands, in the label's own colour;
    // the template's markup colours the score.
    ZAttributedString* text = labels[0]->attributedText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->string(), "Hi <color=#FF0000FF>x 9");
    auto colourAt = [&](size_t i) { return dynamic_cast<UIColor*>(text->attribute(kCTForegroundColorAttributeName, i, nullptr)); };
    ASSERT_NE(colourAt(3), nullptr);
    EXPECT_TRUE(colourAt(3)->isEqual(UIColor::grayColor()));
    ASSERT_NE(colourAt(text->length() - 1), nullptr);
    EXPECT_TRUE(colourAt(text->length() - 1)->isEqual(UIColor::colorWithRed(0, 1, 0, 1)));
    EXPECT_EQ(labels[0]->frame(), CGRectMake(4, 5, 120, 20));
    // A rect of three entries leaves the label as made.
    EXPECT_EQ(labels[1]->frame(), CGRectMake(0, 0, 300, 80));
    EXPECT_EQ(labels[2]->attributedText()->string(), "row");
}

TEST(GameFeedItem, LayoutsNamingThemselvesStopAtTenLevels) {
    ItemHost host;
    NSDictionary* layouts = feedItemJson(R"({"loop": ["loop", {"type": "label", "text": "x"}]})");
    OFGameFeedItem* item = host.make(R"({"post": [{"nib": ["OFGBIBanner"], "views": ["loop"]}]})", R"({"type":"post"})", layouts);
    ASSERT_NE(item, nullptr);
    item->wasPartlyShown();
    // The item's views are level 1; "loop" is built at levels 2 to 10.
    EXPECT_EQ(labelsOf(item).size(), 9u);
    // The count starts again for the next item.
    OFGameFeedItem* next = host.make(R"({"post": [{"nib": ["OFGBIBanner"], "views": ["loop"]}]})", R"({"type":"post"})", layouts);
    next->wasPartlyShown();
    EXPECT_EQ(labelsOf(next).size(), 9u);
}

// The seed's configuration as the client reads it: each variant of its item
// type survives the filter and makes an item from the bundle's layouts.
TEST(GameFeedItem, TheSeedConfigurationMakesItemsOfEachVariant) {
    ItemHost host;
    NSData* file = NSData::dataWithContentsOfFile(std::string(BIRD_SOURCE_DIR) + "/resources/webui.bundle/gamefeed/ios/config.json");
    ASSERT_NE(file, nullptr);
    NSBundle* resources = NSBundle::bundleWithPath(std::string(BIRD_SOURCE_DIR) + "/resources/OFResources_Universal.bundle");
    Ref<OFGameFeedConfiguration> config = Ref<OFGameFeedConfiguration>::adopt(NSMake<OFGameFeedConfiguration>([&](OFGameFeedConfiguration* c) {
        return c->initWithJson(OFJsonCoder::decodeJsonFromData(file), OFGameFeedConfiguration::validNibNames(resources), "2.12.3");
    }));
    NSArray* variants = config->configuration()->arrayForKey("post");
    ASSERT_NE(variants, nullptr);
    ASSERT_EQ(variants->count(), 2u);
    ASSERT_NE(config->defaultCustomization(), nullptr);
    EXPECT_NE(config->defaultCustomization()->arrayForKey("loading_text"), nullptr);
    for (NSObject* variant : *variants) {
        NSDictionary* one = NSDictionary::dictionaryWithObject(NSArray::arrayWithObject(variant), "post");
        OFGameFeedItem* item = OFGameFeedItem::gameFeedItemWithCustom(
            config->defaultCustomization(), feedItemJson(R"({"type":"post","title":"Ann","text":"beat you","action":"vuzovedev://dashboard/home"})"),
            one, host.folder.path(), config->layouts());
        ASSERT_NE(item, nullptr);
        item->wasPartlyShown();
        EXPECT_EQ(item->action(), "vuzovedev://dashboard/home");
        // The title shows, in the layout's label or in one the variant adds.
        auto* titled = dynamic_cast<UILabel*>(item->viewWithTag(2));
        const std::vector<OFLinkLabel*> added = labelsOf(item);
        EXPECT_TRUE((titled && titled->text() == "Ann") || (!added.empty() && added[0]->attributedText()->string() == "Ann"));
    }
}

// Wholly shown, an item with an impression path tells the ad server, once
// per showing; one without tells nobody.
TEST(GameFeedItem, ImpressionsReachTheAdServer) {
    ItemHost host;
    const std::string config = R"({"post": [{"nib": ["OFGBIBanner"], "impression_path": "impressions/{id}"}],
                                    "plain": [{"nib": ["OFGBIBanner"]}]})";
    OFGameFeedItem* ad = host.make(config, R"({"type":"post","id":"ad7"})");
    OFGameFeedItem* plain = host.make(config, R"({"type":"plain","id":"p1"})");
    ASSERT_NE(ad, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(ad->impressionPath(), "impressions/ad7");
    plain->wasShown();
    ad->wasShown();
    ASSERT_TRUE(host.client.waitFor([&] { return host.client.server.requestsTo("/impressions/ad7").size() == 1; }));
    EXPECT_EQ(plain->impressionsSent(), 0);
    ad->wasShown();
    ASSERT_TRUE(host.client.waitFor([&] { return host.client.server.requestsTo("/impressions/ad7").size() == 2; }));
}

TEST(GameFeedItem, ColorizeTintsWhereTheImageIs) {
    NSAutoreleasePool pool;
    // Left: white, opaque; right: clear.
    const std::vector<uint8_t> rgba = {255, 255, 255, 255, 0, 0, 0, 0};
    const std::vector<uint8_t> png = fixtures::encodeRGBAPNG(2, 1, rgba);
    UIImage* image = UIImage::imageWithData(NSData::dataWithBytes(png.data(), png.size()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(OFGameFeedItem::colorizeImage(image, nullptr), image);
    EXPECT_EQ(OFGameFeedItem::colorizeImage(nullptr, UIColor::redColor()), nullptr);
    UIImage* tinted = OFGameFeedItem::colorizeImage(image, UIColor::colorWithRed(1, 0.5f, 0, 1));
    ASSERT_NE(tinted, nullptr);
    ASSERT_NE(tinted, image);
    const uint8_t* p = tinted->CGImage()->pixels();
    EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{255, 128, 0, 255}));
    EXPECT_EQ(p[7], 0);
}

TEST(GameFeedItem, TapsOneSecondApartDispatchOnce) {
    ItemHost host;
    OFGameFeedItem* item = host.make(R"({"post": [{"nib": ["OFGBIPost"], "action": "vuzovedev://dashboard/{name}"}]})",
                                     R"({"type":"post","name":"home"})");
    ASSERT_NE(item, nullptr);
    UIWindow* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(UIScreen::mainScreen()->bounds()); });
    window->makeKeyAndVisible();
    window->addSubview(item);
    item->setCenter(CGPointMake(160, 240));
    auto clicks = [] {
        auto events = GameFeedClient::feedEvents();
        return std::count(events.begin(), events.end(), "click");
    };
    host.client.driver->tap(item);
    EXPECT_EQ(clicks(), 1);
    host.client.driver->advance(1.0);
    host.client.driver->tap(item);
    EXPECT_EQ(clicks(), 1);
    host.client.driver->advance(1.1);
    host.client.driver->tap(item);
    EXPECT_EQ(clicks(), 2);
    window->setHidden(true);
    UIWindow::resignKeyWindow();
}

}  // namespace
