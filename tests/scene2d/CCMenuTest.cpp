// The menu driven by scripted touches through the real touch dispatcher, its
// layouts, and the items' callbacks, looks and pressed zoom.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCMenu.h"
#include "CCMenuItem.h"
#include "Platforms/CCTouchDispatcher.h"
#include "SceneTestSupport.h"
#include "Support/CGPointExtension.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UITouch.h"

namespace {

// Item blocks, Owner's handlers and the tests share this one list, so it shows both what happened
// and in what order. SetUp clears it and take() empties it, which lets a check compare the whole
// list instead of searching it.
std::vector<std::string> g_menuLog;

// A plain label: a text, a colour and a size, nothing drawn.
class TextNode : public CCNode, public CCLabelProtocol, public CCRGBAProtocol {
    NS_CLASS(TextNode, CCNode)
    static TextNode* sized(float w, float h) {
        TextNode* t = NSCreate<TextNode>();
        t->setContentSize(CGSizeMake(w, h));
        return t;
    }
    std::string string() const override { return text; }
    void setString(const std::string& s) override {
        text = s;
        // Ten units of width per character with the height kept: "four" gives a label 40 wide, so
        // the item's resize can be checked without a real font.
        setContentSize(CGSizeMake(10.0f * static_cast<float>(s.size()), contentSize().height));
    }
    ccColor3B color() const override { return colour; }
    void setColor(ccColor3B c) override { colour = c; }
    GLubyte opacity() const override { return alpha; }
    void setOpacity(GLubyte a) override { alpha = a; }
    std::string text;
    ccColor3B colour = {255, 255, 255};
    GLubyte alpha = 255;
};

// Receives item callbacks and, as a targeted touch handler behind the menu,
// every touch the menu does not claim.
class Owner : public NSObject, public CCTargetedTouchDelegate {
    NS_CLASS(Owner, NSObject)
    void pressed() { g_menuLog.push_back("pressed"); }
    // Kept apart from g_menuLog because the callback test checks which object was passed, not just
    // that a call came.
    void pressedBy(NSObject* sender) { senders.push_back(sender); }
    // Returning true claims the touch. Only the began phase is logged, so a tap the menu refuses
    // gives one "behind:began" although its ended phase follows.
    bool ccTouchBegan(UITouch*, UIEvent*) override {
        g_menuLog.push_back("behind:began");
        return true;
    }
    std::vector<NSObject*> senders;
};

}  // namespace

// The Owner entry below ties selector names to methods. The callback test builds sel("pressed")
// and sel("pressedBy:"), and the colon marks the form that receives the item.
NS_IMPLEMENT_CLASS(TextNode, CCNode)
NS_IMPLEMENT_CLASS(Owner, NSObject,
    cls.method("pressed", &Owner::pressed);
    cls.method("pressedBy:", &Owner::pressedBy);
    cls.method("ccTouchBegan:withEvent:", &Owner::ccTouchBegan);
)

namespace {

// A labelled item whose activation is logged under its name.
CCMenuItemLabel* named(const std::string& name, float w = 40, float h = 20) {
    // The block copies the name because it runs after the parameter is gone. With the default size
    // the box reaches 20 sideways and 10 up and down from the item's centre, which the touch
    // points below rely on.
    return CCMenuItemLabel::itemWithLabel(TextNode::sized(w, h), [name](CCMenuItem*) { g_menuLog.push_back(name); });
}

// Sends touches through the real shared dispatcher against a made-up window of 320 x 480; the node
// services below stand in for the director.
class MenuTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // A menu places itself at the centre of this size, (160, 240), and item positions are
        // counted from there.
        ccNodeServices().winSize = [] { return CGSizeMake(320, 480); };
        // Window points, y down, to GL points, y up.
        ccNodeServices().convertToGL = [](CGPoint p) { return ccp(p.x, 480 - p.y); };
        ccNodeServices().touchLocation = [](UITouch* t) { return t->windowLocation(); };
        // The dispatcher is shared by the whole process. A handler left from another test would
        // upset the handler counts and could claim the scripted touches first.
        d->removeAllDelegates();
        d->setDispatchEvents(true);
        g_menuLog.clear();
        // Each finger keeps one UITouch object through began, moved and ended, because a touch is
        // told apart by its object and not by its location.
        for (int i = 0; i < 2; ++i) fingers.push_back(Ref<UITouch>::adopt(new UITouch()));
    }
    void TearDown() override {
        d->removeAllDelegates();
        SceneTest::TearDown();
    }

    // One finger's phase at a GL point (the menu's origin is the window's centre).
    void touch(int finger, unsigned phase, CGPoint gl) {
        UITouch* t = fingers[size_t(finger)];
        // This flip and the one in convertToGL cancel out: GL (165, 295) becomes window (165, 185)
        // and is turned back into (165, 295).
        t->moveTo(ccp(gl.x, 480 - gl.y));
        UITouchSet* s = UITouchSet::set();
        s->addObject(t);
        d->touches(s, event, phase);
    }
    // Hands over the log and leaves it empty, so the next check starts from nothing.
    std::vector<std::string> take() { return std::exchange(g_menuLog, {}); }

    CCTouchDispatcher* d = CCTouchDispatcher::sharedDispatcher();
    Ref<UIEvent> event = Ref<UIEvent>::adopt(new UIEvent());
    std::vector<Ref<UITouch>> fingers;
};

TEST_F(MenuTest, ScriptedTouchesSelectTrackAndActivate) {
    CCMenuItemLabel *a = named("a"), *b = named("b"), *off = named("off"), *hidden = named("hidden");
    a->setPosition(ccp(0, 50));
    b->setPosition(ccp(0, -50));
    off->setPosition(ccp(0, 0));
    off->setIsEnabled(false);
    hidden->setPosition(ccp(100, 0));
    hidden->setVisible(false);
    Ref<CCMenu> menu = CCMenu::menuWithItems({a, b, off, hidden, nullptr});
    EXPECT_EQ(menu->position(), ccp(160, 240));
    Ref<Owner> behind = Ref<Owner>::adopt(new Owner());
    // Registered first but at priority 0. The menu enters at -128 and sorts ahead of it, so the
    // menu is asked first in spite of the order of the calls.
    d->addTargetedDelegate(behind, 0, true);
    menu->onEnter();
    ASSERT_EQ(d->targetedHandlers().size(), 2u);
    EXPECT_EQ(d->targetedHandlers()[0]->priority(), -128);

    // With the menu at (160, 240), a is centred on (160, 290) and covers x 140 to 180, y 280 to
    // 300, so (165, 295) hits it. The item b covers y 180 to 200, so (150, 185) hits that one. The
    // points of the loop below are empty space, the centre of off and the centre of hidden.
    const CGPoint onA = ccp(165, 295), onB = ccp(150, 185), nowhere = ccp(10, 10);
    // Outside every item, on the disabled one and on the invisible one: not claimed.
    for (CGPoint p : {nowhere, ccp(160, 240), ccp(260, 240)}) {
        touch(0, kCCTouchBegan, p);
        touch(0, kCCTouchEnded, p);
        EXPECT_EQ(take(), (std::vector<std::string>{"behind:began"})) << p.x << "," << p.y;
        EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
    }

    // A tap on an item is claimed: the handler behind never sees it.
    touch(0, kCCTouchBegan, onA);
    EXPECT_TRUE(a->isSelected());
    touch(0, kCCTouchEnded, onA);
    EXPECT_EQ(take(), (std::vector<std::string>{"a"}));
    EXPECT_FALSE(a->isSelected());

    // Dragging from a onto b, with a second finger refused meanwhile.
    touch(0, kCCTouchBegan, onA);
    // The point lies on an enabled item, but the menu is already tracking finger 0. The touch goes
    // on to the handler behind, and b stays unselected.
    touch(1, kCCTouchBegan, onB);
    EXPECT_EQ(take(), (std::vector<std::string>{"behind:began"}));
    EXPECT_FALSE(b->isSelected());
    touch(1, kCCTouchEnded, onB);
    // What counts is the item under the finger now, not the one where the touch began: the move
    // swaps the selection and the release activates b alone.
    touch(0, kCCTouchMoved, onB);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    EXPECT_EQ(menu->selectedItem(), b);
    touch(0, kCCTouchEnded, onB);
    EXPECT_EQ(take(), (std::vector<std::string>{"b"}));

    // Leaving every item unselects; the release then activates nothing.
    touch(0, kCCTouchBegan, onB);
    touch(0, kCCTouchMoved, nowhere);
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(menu->selectedItem(), nullptr);
    touch(0, kCCTouchEnded, nowhere);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(menu->state(), kCCMenuStateWaiting);

    // A cancelled touch unselects without activating.
    touch(0, kCCTouchBegan, onA);
    touch(0, kCCTouchCancelled, onA);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(take().empty());

    // Leaving the stage while tracking leaves nothing selected and unregisters.
    touch(0, kCCTouchBegan, onA);
    // Finger 0 gets no ended or cancelled phase after this, so the exit itself has to unselect a
    // and put the state back to waiting. The one handler left is Owner's.
    menu->onExit();
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(menu->state(), kCCMenuStateWaiting);
    EXPECT_EQ(d->targetedHandlers().size(), 1u);

    // An invisible menu claims nothing.
    menu->onEnter();
    menu->setVisible(false);
    // Finger 1 is used because finger 0 is still down from the tracking that was cut short above.
    touch(1, kCCTouchBegan, onA);
    EXPECT_EQ(take(), (std::vector<std::string>{"behind:began"}));
    menu->onExit();
}

TEST_F(MenuTest, StateAndChildAssertions) {
    // The null pointer ends the item list, so a list with nothing else makes an empty menu.
    Ref<CCMenu> menu = CCMenu::menuWithItems({nullptr});
    EXPECT_EQ(assertionReason([&] { menu->addChild(CCNode::node()); }),
              "Menu only supports MenuItem objects as children");
    Ref<UITouch> t = Ref<UITouch>::adopt(new UITouch());
    // No began phase came first, so the menu is waiting, and each of the three later phases is
    // refused in that state.
    EXPECT_EQ(assertionReason([&] { menu->ccTouchMoved(t, event); }), "[Menu ccTouchMoved] -- invalid state");
    EXPECT_EQ(assertionReason([&] { menu->ccTouchEnded(t, event); }), "[Menu ccTouchEnded] -- invalid state");
    EXPECT_EQ(assertionReason([&] { menu->ccTouchCancelled(t, event); }),
              "[Menu ccTouchCancelled] -- invalid state");
    EXPECT_EQ(assertionReason([] { NSCreate<CCMenu>(); }), "CCMenu: Init not supported.");
    EXPECT_EQ(assertionReason([] { NSCreate<CCMenuItem>(); }), "MenuItemInit: Init not supported.");
    // An empty menu lays out nothing, with or without empty lists.
    menu->alignItemsVertically();
    menu->alignItemsHorizontally();
    menu->alignItemsInColumns(std::vector<unsigned>{});
    menu->alignItemsInRows(std::vector<unsigned>{});
    // Colour and opacity are the menu's own until set, then reach the items.
    CCMenuItemLabel* item = named("x");
    menu->addChild(item);
    // The label is white with opacity 255, yet the menu still answers its own initial zeros: it
    // does not take these values from its children.
    EXPECT_EQ(menu->opacity(), 0);
    EXPECT_EQ(menu->color(), ccc3(0, 0, 0));
    menu->setColor(ccc3(1, 2, 3));
    menu->setOpacity(7);
    EXPECT_EQ(item->color(), ccc3(1, 2, 3));
    EXPECT_EQ(item->opacity(), 7);
}

TEST_F(MenuTest, Layouts) {
    struct Case {
        const char* what;
        std::function<void(CCMenu*)> layout;
        std::vector<CGPoint> positions;
    };
    // Two items in a row split the width of 320 into three parts. The second stands a further 10
    // to the right, and 160 is taken off because positions count from the menu's centre.
    const float third = 320.0f / 3;
    // Column: the heights 20, 15 (30 at scale 0.5) and 11 plus two gaps of 5 make 56, so the top
    // is 28 and the centres are 28 - 10 = 18, 3 - 7.5 = -4.5 and -17 - 5.5 = -22.5. Row: the
    // widths 40, 30 and 10 plus two gaps of 10 make 100, so the left edge is -50 and the centres
    // are -30, 15 and 45.
    const Case cases[] = {
        {"column, padding 5, scaled height", [](CCMenu* m) { m->alignItemsVerticallyWithPadding(5); },
         {ccp(0, 18), ccp(0, -4.5f), ccp(0, -22.5f)}},
        {"row, padding 10, scaled width", [](CCMenu* m) { m->alignItemsHorizontallyWithPadding(10); },
         {ccp(-30, 0), ccp(15, 0), ccp(45, 0)}},
        {"grid of rows 2 and 1", [](CCMenu* m) { m->alignItemsInColumns({2, 1}); },
         {ccp(third - 160, 13), ccp(2 * third + 10 - 160, 8), ccp(0, -17.5f)}},
        {"grid of columns 1 and 2", [](CCMenu* m) { m->alignItemsInRows({1, 2}); },
         {ccp(-35, 10), ccp(20, 23), ccp(20, -17)}},
    };
    // Grid of rows: the tallest items, 30 and 11, and a gap of 5 make 46, so the top is 23; a lies
    // at 23 - 10 = 13, b at 23 - 15 = 8 and c at 23 - 35 - 5.5 = -17.5. Grid of columns: the
    // second column starts at half of 46, which is 23, and its next item lies 30 + 10 lower, at
    // -17.
    for (const Case& c : cases) {
        CCMenuItemLabel *a = named("a", 40, 20), *b = named("b", 60, 30), *s = named("c", 10, 11);
        b->setScale(0.5f);  // the straight layouts scale, the grids do not
        Ref<CCMenu> menu = CCMenu::menuWithItems({a, b, s, nullptr});
        c.layout(menu);
        const CCMenuItem* items[] = {a, b, s};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(items[i]->position().x, c.positions[i].x, 1e-3) << c.what << " item " << i;
            EXPECT_NEAR(items[i]->position().y, c.positions[i].y, 1e-3) << c.what << " item " << i;
        }
    }
}

TEST_F(MenuTest, GridCountsThatDoNotFitAssert) {
    // Three items: counts {2, 2} ask for four, {1, 1} hold only two, and {1, 0, 2} add up to three
    // but are refused for the zero.
    Ref<CCMenu> menu = CCMenu::menuWithItems({named("a"), named("b"), named("c"), nullptr});
    const struct {
        bool byRows;
        std::vector<unsigned> counts;
        const char* reason;
    } cases[] = {
        {true, {2, 2}, "Too many rows/columns for available menu items."},
        {true, {1, 1}, "Too many menu items for the amount of rows/columns."},
        {true, {1, 0, 2}, "Can't have zero columns on a row"},
        {false, {2, 2}, "Too many rows/columns for available menu items."},
        {false, {2}, "Too many menu items for the amount of rows/columns."},
        {false, {0}, "Can't have zero rows on a column"},
    };
    // One menu serves all the cases, so a refused layout must leave its three items in place for
    // the next one.
    for (const auto& c : cases) {
        EXPECT_EQ(assertionReason([&] {
                      if (c.byRows)
                          menu->alignItemsInColumns(c.counts);
                      else
                          menu->alignItemsInRows(c.counts);
                  }),
                  c.reason);
    }
}

TEST_F(MenuTest, CallbacksReceiveTheItemWhenTheyTakeAnArgument) {
    Ref<Owner> owner = Ref<Owner>::adopt(new Owner());
    CCMenuItem* withSender = CCMenuItem::itemWithTarget(owner, sel("pressedBy:"));
    CCMenuItem* without = CCMenuItem::itemWithTarget(owner, sel("pressed"));
    CCMenuItem* silent = CCMenuItemLabel::itemWithLabel(TextNode::sized(5, 5));
    CCMenuItem* fromBlock = nullptr;
    CCMenuItem* block = CCMenuItem::itemWithBlock([&](CCMenuItem* sender) { fromBlock = sender; });
    for (CCMenuItem* i : {withSender, without, silent, block}) i->activate();
    // Only the selector with an argument passes the item on. The item without a target or block is
    // activated in the same loop and leaves no trace.
    EXPECT_EQ(owner->senders, (std::vector<NSObject*>{withSender}));
    EXPECT_EQ(take(), (std::vector<std::string>{"pressed"}));
    EXPECT_EQ(fromBlock, block);
    // A disabled item calls nobody.
    withSender->setIsEnabled(false);
    withSender->activate();
    EXPECT_EQ(owner->senders.size(), 1u);
    // The box is in the parent's space, around the anchor.
    CCMenuItemLabel* boxed = named("box", 40, 20);
    boxed->setPosition(ccp(100, 50));
    // The anchor is the centre, so the origin is (100 - 20, 50 - 10) = (80, 40).
    EXPECT_EQ(boxed->rect(), CGRectMake(80, 40, 40, 20));
}

TEST_F(MenuTest, DisabledLabelIgnoresPressesAndShowsTheDisabledColour) {
    TextNode* text = TextNode::sized(40, 20);
    // Neither white nor the disabled grey, so seeing it again after enabling proves that the item
    // saved and restored this very colour.
    text->setColor(ccc3(10, 200, 30));
    CCMenuItemLabel* item = CCMenuItemLabel::itemWithLabel(text, [](CCMenuItem*) { g_menuLog.push_back("hit"); });
    // The item has to be on stage for its actions to run; the count of zero below then means that
    // no zoom was started.
    item->onEnter();
    item->setIsEnabled(false);
    EXPECT_EQ(text->color(), ccc3(126, 126, 126));
    item->setIsEnabled(false);  // the saved colour is not overwritten
    item->selected();
    EXPECT_FALSE(item->isSelected());
    EXPECT_EQ(item->numberOfRunningActions(), 0u);
    item->activate();
    EXPECT_TRUE(take().empty());
    item->setIsEnabled(true);
    EXPECT_EQ(text->color(), ccc3(10, 200, 30));
    // setString resizes the item to the label.
    item->setString("four");
    EXPECT_EQ(item->contentSize(), CGSizeMake(40, 20));
    item->onExit();
}

TEST_F(MenuTest, PressedLabelZoomsFromItsRestingScale) {
    CCMenuItemLabel* item = named("z");
    item->onEnter();
    // An action's first step starts its clock; the second moves it.
    auto run = [](float dt) {
        tick(0.001f);
        tick(dt);
    };
    item->setScale(0.5f);
    item->selected();
    EXPECT_NE(item->getActionByTag(kCCZoomActionTag), nullptr);
    run(0.2f);
    // The pressed scale is 1.2 times the resting one: 0.5 x 1.2 = 0.6.
    EXPECT_FLOAT_EQ(item->scale(), 0.6f);
    item->unselected();
    // Too short to finish the way back, so the next press starts between 0.5 and 0.6. An item that
    // took this scale for its resting one would zoom past 0.6 and settle above 0.5.
    run(0.05f);
    EXPECT_GT(item->scale(), 0.5f);
    EXPECT_LT(item->scale(), 0.6f);
    // Pressed again half-way back: zooms to 0.6 again, then rests at 0.5.
    item->selected();
    run(0.2f);
    EXPECT_FLOAT_EQ(item->scale(), 0.6f);
    item->unselected();
    run(0.2f);
    EXPECT_FLOAT_EQ(item->scale(), 0.5f);
    item->selected();
    run(0.05f);
    // No tick follows, so the scale must be reset by the call itself and the unfinished zoom
    // stopped.
    item->activate();  // at once back to rest
    EXPECT_FLOAT_EQ(item->scale(), 0.5f);
    EXPECT_EQ(item->numberOfRunningActions(), 0u);
    EXPECT_EQ(take(), (std::vector<std::string>{"z"}));
    item->onExit();
}

TEST_F(MenuTest, ToggleCyclesAndTheCallbackSeesTheNewIndex) {
    std::vector<unsigned> seen;
    CCMenuItemLabel *one = named("1", 10, 10), *two = named("2", 30, 20), *three = named("3", 10, 10);
    CCMenuItemToggle* toggle = CCMenuItemToggle::itemWithBlock(
        [&](CCMenuItem* s) { seen.push_back(static_cast<CCMenuItemToggle*>(s)->selectedIndex()); },
        {one, two, three, nullptr});
    EXPECT_EQ(toggle->selectedIndex(), 0u);
    EXPECT_EQ(toggle->selectedItem(), one);
    // The index moves on before the block is called and wraps after the last item, so the block
    // sees 1, 2 and then 0.
    for (int i = 0; i < 3; ++i) toggle->activate();
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 2, 0}));
    toggle->setSelectedIndex(1);
    EXPECT_EQ(toggle->contentSize(), CGSizeMake(30, 20));
    // The toggle takes the size of the shown item, 30 x 20, and centres the item in it at (15,
    // 10).
    EXPECT_EQ(two->position(), ccp(15, 10));
    EXPECT_EQ(two->parent(), toggle);
    EXPECT_EQ(toggle->getChildByTag(kCCCurrentItemTag), two);
    // Only the current item is a child; the one shown before has been taken out of the tree.
    EXPECT_EQ(one->parent(), nullptr);
    toggle->setIsEnabled(false);
    toggle->activate();
    EXPECT_EQ(toggle->selectedIndex(), 1u);
    // Being disabled, like the colour below, reaches the items that are not shown, so a later
    // switch cannot bring up one in the old state.
    EXPECT_FALSE(three->isEnabled());
    toggle->setColor(ccc3(4, 5, 6));
    EXPECT_EQ(three->color(), ccc3(4, 5, 6));
    EXPECT_EQ(toggle->color(), ccc3(4, 5, 6));
}

TEST_F(MenuTest, SpriteItemShowsOneLookAtATime) {
    TextNode *normal = TextNode::sized(30, 20), *pressed = TextNode::sized(30, 20), *off = TextNode::sized(30, 20);
    CCMenuItemSprite* full = CCMenuItemSprite::itemFromNormalSprite(normal, pressed, off, nullptr, nullptr);
    EXPECT_EQ(full->contentSize(), CGSizeMake(30, 20));
    // Normal, pressed and disabled, in this order; exactly one is true in each check of this item.
    auto looks = [&] { return std::vector<bool>{normal->visible(), pressed->visible(), off->visible()}; };
    EXPECT_EQ(looks(), (std::vector<bool>{true, false, false}));
    full->selected();
    EXPECT_EQ(looks(), (std::vector<bool>{false, true, false}));
    full->unselected();
    full->setIsEnabled(false);
    EXPECT_EQ(looks(), (std::vector<bool>{false, false, true}));
    full->setIsEnabled(true);
    EXPECT_EQ(looks(), (std::vector<bool>{true, false, false}));
    // The colour goes to the hidden looks as well, or the item would change colour when its state
    // changes.
    full->setColor(ccc3(9, 9, 9));
    EXPECT_EQ(off->color(), ccc3(9, 9, 9));

    // Without a selected look the normal one stays while pressed.
    TextNode* only = TextNode::sized(8, 8);
    CCMenuItemSprite* bare = CCMenuItemSprite::itemFromNormalSprite(only, nullptr);
    bare->selected();
    EXPECT_TRUE(only->visible());
    bare->setIsEnabled(false);
    EXPECT_TRUE(only->visible());
}

}  // namespace
