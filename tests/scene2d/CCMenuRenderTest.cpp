// A menu of font items drawn headless: each item's text lies in its laid-out
// box, nothing is drawn outside the boxes.
#include <gtest/gtest.h>

#include "CCMenu.h"
#include "CCMenuItem.h"
#include "CCSprite.h"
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

// Items whose looks come from files: image items from three image files, an
// atlas-font item from a character map; each block form calls back with the item.
TEST_F(TextureTest, ImageAndAtlasFontItemsAreMadeFromFilesAndCallTheirBlocks) {
    const Color4 colours[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    const char* names[3] = {"normal.png", "pressed.png", "off.png"};
    for (int i = 0; i < 3; ++i) writePNG(names[i], 16, 8, makePixels(16, 8, [&](int, int) { return colours[i]; }));
    writePNG("digits.png", 80, 8, makePixels(80, 8, [](int, int) { return Color4{255, 255, 255, 255}; }));

    std::vector<CCMenuItem*> called;
    const CCMenuItemBlock record = [&](CCMenuItem* sender) { called.push_back(sender); };
    CCMenuItemImage* image = CCMenuItemImage::itemFromNormalImage(names[0], names[1], names[2], record);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->contentSize(), CGSizeMake(16, 8));
    auto shown = [](CCMenuItemSprite* item) {
        return std::vector<bool>{item->normalImage()->visible(),
                                 item->selectedImage() && item->selectedImage()->visible(),
                                 item->disabledImage() && item->disabledImage()->visible()};
    };
    // What each look draws is its own file.
    auto drawnColour = [&](CCMenuItemSprite* item) {
        clear();
        item->setPosition(ccp(32, 32));
        item->visit();
        return probe(32, 32);
    };
    expectColorNear(drawnColour(image), colours[0]);
    image->selected();
    EXPECT_EQ(shown(image), (std::vector<bool>{false, true, false}));
    expectColorNear(drawnColour(image), colours[1]);
    image->unselected();
    image->activate();
    image->setIsEnabled(false);
    EXPECT_EQ(shown(image), (std::vector<bool>{false, false, true}));
    expectColorNear(drawnColour(image), colours[2]);
    image->activate();  // disabled: no call

    // Without a selected file the normal look stays while pressed.
    CCMenuItemImage* plain = CCMenuItemImage::itemFromNormalImage(names[0], "", record);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->selectedImage(), nullptr);
    plain->selected();
    EXPECT_EQ(shown(plain), (std::vector<bool>{true, false, false}));
    plain->activate();
    // A missing normal image makes no item.
    EXPECT_EQ(CCMenuItemImage::itemFromNormalImage("missing.png", names[1]), nullptr);

    // The sprite item's block forms, with and without a disabled look.
    CCMenuItemSprite* sprite = CCMenuItemSprite::itemFromNormalSprite(CCSprite::spriteWithFile(names[0]),
                                                                      CCSprite::spriteWithFile(names[1]), record);
    ASSERT_NE(sprite, nullptr);
    sprite->activate();

    // Atlas-font items: the label is a character map's cells, disabled grey.
    CCMenuItemAtlasFont* digits = CCMenuItemAtlasFont::itemFromString("42", "digits.png", 8, 8, '0', record);
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->contentSize(), CGSizeMake(16, 8));
    digits->activate();
    digits->setIsEnabled(false);
    EXPECT_EQ(digits->color(), ccc3(126, 126, 126));
    digits->activate();
    digits->setIsEnabled(true);
    EXPECT_EQ(digits->color(), ccc3(255, 255, 255));
    EXPECT_EQ(assertionReason([] { CCMenuItemAtlasFont::itemFromString("", "digits.png", 8, 8, '0'); }),
              "value length must be greater than 0");
    EXPECT_NE(CCMenuItemAtlasFont::itemFromString("1", "digits.png", 8, 8, '0'), nullptr);  // no target: silent

    // The font item's block form.
    CCMenuItemFont* font = CCMenuItemFont::itemFromString("Go", record);
    ASSERT_NE(font, nullptr);
    font->activate();

    EXPECT_EQ(called, (std::vector<CCMenuItem*>{image, plain, sprite, digits, font}));
}
