// A menu of font items drawn headless: each item's text lies in its laid-out
// box, nothing is drawn outside the boxes.
#include <gtest/gtest.h>

#include "CCMenu.h"
#include "CCMenuItem.h"
#include "Support/CGPointExtension.h"
#include "TextureTestSupport.h"

TEST_F(TextureTest, MenuOfFontItemsDrawsEachItemAtItsPlace) {
    ccNodeServices().winSize = [] { return CGSizeMake(64, 64); };
    const std::string savedName = CCMenuItemFont::fontName();
    const unsigned savedSize = CCMenuItemFont::fontSize();
    CCMenuItemFont::setFontName("Helvetica");
    CCMenuItemFont::setFontSize(12);
    CCMenuItemFont* top = CCMenuItemFont::itemFromString("Top");
    CCMenuItemFont::setFontSize(16);
    CCMenuItemFont* low = CCMenuItemFont::itemFromString("Top");
    CCMenuItemFont::setFontName(savedName);
    CCMenuItemFont::setFontSize(savedSize);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(low, nullptr);
    // The size applies only to items made after it changed.
    EXPECT_LT(top->contentSize().height, low->contentSize().height);
    EXPECT_EQ(assertionReason([] { CCMenuItemFont::itemFromString(""); }), "Value length must be greater than 0");

    CCMenu* menu = CCMenu::menuWithItems({top, low, nullptr});
    menu->alignItemsVerticallyWithPadding(4);
    menu->visit();

    auto box = [&](CCMenuItem* item) {
        CGRect r = item->rect();
        r.origin = ccpAdd(r.origin, menu->position());
        return r;
    };
    const CGRect boxes[] = {box(top), box(low)};
    EXPECT_GT(boxes[0].origin.y, boxes[1].origin.y + boxes[1].size.height);  // top above, apart
    int litIn[2] = {0, 0}, litOut = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (probe(x, y).r < 128) continue;
            const CGPoint centre = ccp(x + 0.5f, y + 0.5f);
            if (CGRectContainsPoint(boxes[0], centre))
                ++litIn[0];
            else if (CGRectContainsPoint(boxes[1], centre))
                ++litIn[1];
            else
                ++litOut;
        }
    }
    EXPECT_GT(litIn[0], 10);
    EXPECT_GT(litIn[1], litIn[0]);  // the same text, larger
    EXPECT_EQ(litOut, 0);
    if (const char* keep = getenv("BIRD_KEEP_SCREENSHOT")) {
        const std::vector<uint8_t> pixels = frame();
        std::vector<uint8_t> upright(pixels.size());
        for (int y = 0; y < 64; ++y) std::copy_n(&pixels[size_t(63 - y) * 256], 256, &upright[size_t(y) * 256]);
        fixtures::writeFile(std::string(keep) + ".menu.png", fixtures::encodeRGBAPNG(64, 64, upright));
    }
}
