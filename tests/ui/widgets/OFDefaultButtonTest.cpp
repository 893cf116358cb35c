// The styled buttons made in code and from layout files: which art each style
// loads (with the large-screen variants), the stretch and height taken from
// the art, the title colours kept or made white, and the icon at the left.
#include <gtest/gtest.h>

#include <cmath>

#include "Foundation/NSArray.h"
#include "OFBevelButton.h"
#include "OFDefaultButton.h"
#include "OFGreenBorderedButton.h"
#include "OFGreenButton.h"
#include "OFGreyBorderedButton.h"
#include "OFGreyButton.h"
#include "OFRedBorderedButton.h"
#include "OFShadowedGreenButton.h"
#include "OFShadowedGreyButton.h"
#include "OFTextButton.h"
#include "UIKit/UIColor.h"
#include "UITestDriver.h"
#include "WidgetFixtures.h"

using widgets::solidImage;

namespace {

// Every art name a style may load, each a distinct image of 40 x 37 points
// (the bevel 6 x 44), put into the cache where the loader looks first.
const char* const kArt[] = {"OFButtonGreen.png",       "OFButtonGreenHit.png",      "OFButtonGreenIPad.png",
                            "OFButtonGreenHitIPad.png", "OFButtonRed.png",           "OFButtonRedHit.png",
                            "OFButtonRedIPad.png",      "OFButtonRedHitIPad.png",    "OFButtonGrey.png",
                            "OFButtonSmallGreen.png",   "OFButtonSmallGreenHit.png", "OFButtonSmallGrey.png",
                            "OFButtonSmallGreyHit.png", "OFButtonShadowGrey.png",    "OFButtonShadowGreen.png",
                            "OFButtonBevel.png",        "OFButtonBevelHit.png"};

// Every name gets an image of its own. The colours are all alike, so the tests tell the pieces
// apart by bitmap pointer and not by looking at pixels.
struct ArtScope : widgets::CacheScope {
    ArtScope() {
        for (const char* name : kArt) {
            const bool bevel = std::string(name).find("Bevel") != std::string::npos;
            put(name, solidImage(bevel ? 6 : 40, bevel ? 44 : 37, 0.2f, 0.6f, 0.3f));
        }
    }
    // The name must be one that is in the cache, as the fetched image is used directly; callers
    // test for an empty name first.
    CGImage* art(const std::string& name) { return OFImageCache::sharedInstance()->fetch(name)->CGImage(); }
};

// The buttons' images carry stretch caps, so they are compared by the bitmap underneath and not as
// UIImage objects. Null in gives null out, which lets a style without art be compared with
// nullptr.
CGImage* bitmap(UIImage* image) { return image ? image->CGImage() : nullptr; }

// Loads one button of the named class at 10,10 with a size of 120 x 20. The result is null when
// loading fails, when there is not exactly one object, or when that object is no OFDefaultButton.
// The height of 20 differs from both art heights, so a height taken from the art shows.
OFDefaultButton* fromLayout(const std::string& cls, std::vector<std::pair<std::string, std::string>> props = {}) {
    NSArray* objects = widgets::loadNib({{cls, "b", "10,10,120,20", std::move(props)}});
    return objects && objects->count() == 1 ? NSCast<OFDefaultButton>(objects->objectAtIndex(0)) : nullptr;
}

}  // namespace

// Loads each class from a layout on both screens. Every row names the expected art per screen, so
// a style without large-screen art simply repeats its names.
TEST(OFDefaultButton, EachStyleLoadsItsArtOnEachScreen) {
    struct Case {
        const char* cls;
        const char* normal;  // "" none
        const char* hit;     // "" none, "=" unchanged (nothing)
        const char* normalIPad;
        const char* hitIPad;
        int leftCap, topCap;
        // True where the button's height becomes that of its art, 37; otherwise it keeps the 20 of
        // the layout.
        bool takesHeight;
    };
    const Case cases[] = {
        {"OFDefaultButton", "OFButtonGreen.png", "OFButtonGreenHit.png", "OFButtonGreenIPad.png", "OFButtonGreenHitIPad.png", 20, 0, true},
        {"OFGreenBorderedButton", "OFButtonGreen.png", "OFButtonGreenHit.png", "OFButtonGreenIPad.png", "OFButtonGreenHitIPad.png", 20, 0, true},
        {"OFRedBorderedButton", "OFButtonRed.png", "OFButtonRedHit.png", "OFButtonRedIPad.png", "OFButtonRedHitIPad.png", 20, 0, true},
        {"OFGreyBorderedButton", "OFButtonGrey.png", "OFButtonGrey.png", "OFButtonGrey.png", "OFButtonGrey.png", 20, 0, true},
        {"OFGreenButton", "OFButtonSmallGreen.png", "OFButtonSmallGreenHit.png", "OFButtonSmallGreen.png", "OFButtonSmallGreenHit.png", 20, 0, true},
        {"OFGreyButton", "OFButtonSmallGrey.png", "OFButtonSmallGreyHit.png", "OFButtonSmallGrey.png", "OFButtonSmallGreyHit.png", 20, 0, true},
        {"OFTextButton", "", "", "", "", 0, 0, false},
        {"OFShadowedGreyButton", "OFButtonShadowGrey.png", "", "OFButtonShadowGrey.png", "", 20, 20, false},
        {"OFShadowedGreenButton", "OFButtonShadowGreen.png", "", "OFButtonShadowGreen.png", "", 20, 20, false},
        {"OFBevelButton", "OFButtonBevel.png", "OFButtonBevelHit.png", "OFButtonBevel.png", "OFButtonBevelHit.png", 0, 1, false},
    };
    for (const char* profile : {"iphone", "ipad"}) {
        UITestDriver driver(profile);
        // Made after the driver, because the image cache is emptied when the screen profile
        // changes; art put in before that would be gone.
        ArtScope art;
        const bool large = std::string(profile) == "ipad";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(profile) + " " + c.cls);
            OFDefaultButton* b = fromLayout(c.cls);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->className(), c.cls);
            const std::string normal = large ? c.normalIPad : c.normal, hit = large ? c.hitIPad : c.hit;
            UIImage* n = b->backgroundImageForState(UIControlStateNormal);
            UIImage* h = b->backgroundImageForState(UIControlStateHighlighted);
            EXPECT_EQ(bitmap(n), normal.empty() ? nullptr : art.art(normal));
            EXPECT_EQ(bitmap(h), hit.empty() ? nullptr : art.art(hit));
            // Caps can be read only where there is an image; for a style without art the two zeros
            // in its row are not compared.
            if (n) {
                EXPECT_EQ(n->leftCapWidth(), c.leftCap);
                EXPECT_EQ(n->topCapHeight(), c.topCap);
            }
            // The bevel's art is 44 high, yet its button stays at 20, so having art does not by
            // itself decide the height. Width and origin stay as the layout gave them in every
            // style.
            EXPECT_EQ(b->frame().size.height, c.takesHeight ? 37 : 20);
            EXPECT_EQ(b->frame().size.width, 120);
            EXPECT_EQ(b->frame().origin.y, 10);
        }
    }
}

// Calls the makers through function pointers of one signature, so a single loop checks them all.
TEST(OFDefaultButton, ClassMakersUseTheirArt) {
    UITestDriver driver("iphone");
    ArtScope art;
    struct Case {
        OFDefaultButton* (*make)(CGRect);
        const char* normal;
        const char* hit;
    };
    const Case cases[] = {
        {&OFDefaultButton::textButton, "", ""},
        {&OFDefaultButton::greenButton, "OFButtonSmallGreen.png", "OFButtonSmallGreenHit.png"},
        {&OFDefaultButton::greenBoderedButton, "OFButtonGreen.png", "OFButtonGreenHit.png"},
        {&OFDefaultButton::redBorderedButton, "OFButtonRed.png", "OFButtonRedHit.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.normal);
        OFDefaultButton* b = c.make(CGRectMake(5, 6, 100, 50));
        ASSERT_NE(b, nullptr);
        // Looks at the first character: an empty name means that no image is expected.
        EXPECT_EQ(bitmap(b->backgroundImageForState(UIControlStateNormal)), *c.normal ? art.art(c.normal) : nullptr);
        EXPECT_EQ(bitmap(b->backgroundImageForState(UIControlStateHighlighted)), *c.hit ? art.art(c.hit) : nullptr);
        // The height of 50 asked for gives way to the art's 37; the text button has no art and
        // keeps it.
        EXPECT_EQ(b->frame().size.height, *c.normal ? 37 : 50);
        EXPECT_EQ(b->titleColorForState(UIControlStateNormal), nullptr) << "a custom button's white stays unset";
    }
    EXPECT_EQ(OFDefaultButton::buttonImageName("Green"), "OFButtonGreen.png");
}

// The first three rows are colours that count as defaults and turn white: #324F85, a rounded
// button with no colour given, and black. Orange is kept. So is #324F86, a single step of blue
// away from the first, which shows that the match is exact and not a near one.
TEST(OFDefaultButton, LayoutTitleColoursTheDefaultsBecomeWhiteAChosenOneStays) {
    UITestDriver driver("iphone");
    ArtScope art;
    struct Case {
        const char* cls;
        std::vector<std::pair<std::string, std::string>> props;
        float r, g, b;
        // A dark shadow goes with a title that was made white; a title that keeps its chosen
        // colour gets none.
        bool darkShadow;
    };
    const Case cases[] = {
        {"OFGreenButton", {{"titleColor", "#324F85FF"}}, 1, 1, 1, true},
        {"OFDefaultButton", {{"buttonType", "roundedRect"}}, 1, 1, 1, true},
        {"OFGreyButton", {{"titleColor", "#000000FF"}}, 1, 1, 1, true},
        {"OFRedBorderedButton", {{"titleColor", "#FF8000FF"}}, 1, 128 / 255.f, 0, false},
        {"OFGreenButton", {{"titleColor", "#324F86FF"}}, 50 / 255.f, 79 / 255.f, 134 / 255.f, false},
    };
    for (const Case& c : cases) {
        // The trace reads the first property, so each row needs at least one.
        SCOPED_TRACE(c.cls + std::string(" ") + c.props[0].second);
        OFDefaultButton* b = fromLayout(c.cls, c.props);
        ASSERT_NE(b, nullptr);
        for (unsigned state : {UIControlStateNormal, UIControlStateHighlighted}) {
            // currentTitleColor depends on the button's state, so the button is put into the state
            // whose shadow is read below.
            b->setHighlighted(state == UIControlStateHighlighted);
            UIColor* t = b->currentTitleColor();
            ASSERT_NE(t, nullptr);
            // One step of a colour byte is 1 / 255, about 0.0039, so a tolerance of 0.002 still
            // tells neighbouring values apart.
            EXPECT_NEAR(t->red(), c.r, 0.002);
            EXPECT_NEAR(t->green(), c.g, 0.002);
            EXPECT_NEAR(t->blue(), c.b, 0.002);
            UIColor* shadow = b->titleShadowColorForState(state);
            if (c.darkShadow) {
                ASSERT_NE(shadow, nullptr);
                EXPECT_LT(shadow->red(), 0.5f);
            } else {
                EXPECT_EQ(shadow, nullptr);
            }
        }
        EXPECT_EQ(b->titleLabel()->shadowOffset().height, -1);
    }
    // The bevel's shadow is half-transparent black.
    OFDefaultButton* bevel = fromLayout("OFBevelButton", {{"titleColor", "#000000FF"}});
    ASSERT_NE(bevel, nullptr);
    ASSERT_NE(bevel->titleShadowColorForState(UIControlStateNormal), nullptr);
    EXPECT_NEAR(bevel->titleShadowColorForState(UIControlStateNormal)->alpha(), 0.5f, 0.01);
    EXPECT_NEAR(bevel->titleShadowColorForState(UIControlStateNormal)->red(), 0, 0.01);
}

// The icon is connected to the button but is its sibling in the panel, not its child. Its position
// is therefore in panel coordinates, and the button has to pass on its own moves and its hiding.
TEST(OFDefaultButton, IconSitsAtTheLeftAndMakesRoomForItself) {
    UITestDriver driver("iphone");
    ArtScope art;
    NSArray* objects = widgets::loadNib({{"UIView", "panel", "0,0,300,100", {}},
                                         {"OFGreenButton", "b", "50,20,160,30", {{"title", "Play"}}},
                                         {"UIImageView", "icon", "0,0,16,12", {}}},
                                        {{"b", "iconImageView", "icon"}});
    ASSERT_NE(objects, nullptr);
    auto* panel = NSCast<UIView>(objects->objectAtIndex(0));
    auto* b = NSCast<OFDefaultButton>(objects->objectAtIndex(1));
    auto* icon = NSCast<UIImageView>(objects->objectAtIndex(2));
    panel->addSubview(b);
    panel->addSubview(icon);
    ASSERT_EQ(b->iconImageView(), icon);
    EXPECT_EQ(b->contentEdgeInsets().left, 20);
    EXPECT_EQ(b->contentHorizontalAlignment(), UIControlContentHorizontalAlignmentCenter);
    // The icon is placed during layout, so its centre is read only after a layout pass, here and
    // again after the move.
    b->layoutIfNeeded();
    EXPECT_EQ(icon->center().x, 50 + 8 + 10);
    // The button has taken the art's height of 37, not the layout's 30. Half of that is 18.5, cut
    // to 18, so the centre lies at 38.
    EXPECT_EQ(icon->center().y, 20 + std::floor(37 / 2.f));
    // The title sits right of the icon.
    EXPECT_GE(b->titleLabel()->frame().origin.x, 20);
    b->setFrame(CGRectMake(100, 50, 160, 37));
    b->layoutIfNeeded();
    // The same distance from the button's new left edge as before: 100 + 8 + 10.
    EXPECT_EQ(icon->center().x, 118);
    b->setHidden(true);
    EXPECT_TRUE(icon->isHidden());
    b->setHidden(false);
    EXPECT_FALSE(icon->isHidden());
    // The states read below have no title of their own from the layout, and a new title must leave
    // the room made for the icon as it was.
    b->setTitleForAllStates("Quit");
    EXPECT_EQ(b->titleForState(UIControlStateHighlighted), "Quit");
    EXPECT_EQ(b->titleForState(UIControlStateDisabled), "Quit");
    EXPECT_EQ(b->contentEdgeInsets().left, 20);
}
