// The button panel's grid: slots laid out in columns and rows under a header,
// the first row raised, surplus slots hidden, buttons put in and disabled.
#include <gtest/gtest.h>

#include <vector>

#include "OFButtonPanel.h"
#include "OFButtonPanelEntry.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UITestDriver.h"
#include "WidgetFixtures.h"

using widgets::solidImage;

namespace {
// Forces a layout pass, so changes made just before the call are seen, and returns the origins of
// the slots in view. An index here matches the slot's own index only as long as no earlier slot is
// hidden.
std::vector<CGPoint> origins(OFButtonPanel* panel) {
    panel->setNeedsLayout();
    panel->layoutIfNeeded();
    std::vector<CGPoint> out;
    for (auto& slot : panel->slots())
        if (!slot->isHidden()) out.push_back(slot->frame().origin);
    return out;
}
}  // namespace

// Three columns of 60 with gaps of 10 take 200 of the 220 points, leaving 10 at each side; a
// fourth would need 270. Hence x = 10, 80, 150. Two rows take 130 and start 70 apart, and the
// first is then raised by 15: 0 becomes -15 while the second stays at 70.
TEST(OFButtonPanel, SixSlotsInThreeColumnsAndTwoRows) {
    UITestDriver driver;
    OFButtonPanel* panel = OFButtonPanel::panelWithFrame(CGRectMake(0, 0, 220, 150), 6, CGSizeMake(60, 60),
                                                         CGSizeMake(10, 10), solidImage(20, 20, 0.5f, 0.5f, 0.5f));
    ASSERT_EQ(panel->slots().size(), 6u);
    for (auto& slot : panel->slots()) {
        auto* placeholder = NSCast<UIImageView>(slot.get());
        ASSERT_NE(placeholder, nullptr);
        EXPECT_EQ(placeholder->contentMode(), UIViewContentModeCenter);
        EXPECT_EQ(slot->superview(), panel);
    }
    struct Case {
        bool centred;
        std::vector<CGPoint> expected;
    };
    const Case cases[] = {
        {false, {{10, -15}, {80, -15}, {150, -15}, {10, 70}, {80, 70}, {150, 70}}},
        // nearest((150 - 130) / 2) = 10
        {true, {{10, -5}, {80, -5}, {150, -5}, {10, 80}, {80, 80}, {150, 80}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centred);
        // Centring adds 10 to both rows before the first is raised: 10 - 15 = -5, and 10 + 70 =
        // 80. The same panel serves both cases, since origins lays it out again.
        panel->setCenteredVertically(c.centred);
        const std::vector<CGPoint> got = origins(panel);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, c.expected[i].x) << i;
            EXPECT_EQ(got[i].y, c.expected[i].y) << i;
        }
    }
    // With three slots or fewer the first row is not raised.
    OFButtonPanel* small = OFButtonPanel::panelWithFrame(CGRectMake(0, 0, 220, 150), 3, CGSizeMake(60, 60),
                                                         CGSizeMake(10, 10), nullptr);
    EXPECT_EQ(origins(small)[0].y, 0);
    EXPECT_EQ(NSCast<UIImageView>(small->slots()[0].get()), nullptr) << "plain views without an image";
}

TEST(OFButtonPanel, HeaderColumnsAndSlotsBeyondTheGridAreHidden) {
    UITestDriver driver;
    OFButtonPanel* panel = OFButtonPanel::panelWithFrame(CGRectMake(0, 0, 220, 150), 8, CGSizeMake(60, 60),
                                                         CGSizeMake(10, 10), nullptr);
    // 3 x 2 fit: two left over.
    EXPECT_EQ(origins(panel).size(), 6u);
    // Slots that do not fit stay in the list and are only hidden, so a later layout with more room
    // can show them.
    EXPECT_TRUE(panel->slots()[6]->isHidden());
    EXPECT_TRUE(panel->slots()[7]->isHidden());

    // The odd width is chosen to land on a half: (220 - 101) / 2 = 59.5.
    UIView* header = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 101, 40)); });
    panel->setHeaderView(header);
    // The header takes 40 of the 190 points, so the slots have the same 150 as before.
    panel->setFrame(CGRectMake(0, 0, 220, 190));
    panel->setCenteredVertically(true);
    // Three columns would still fit; the fixed number wins. That leaves four places, so four of
    // the eight slots are shown.
    panel->setFixedNumColumns(2);
    const std::vector<CGPoint> got = origins(panel);
    EXPECT_EQ(header->frame().origin.x, 60) << "nearest(119 / 2) rounds half away from zero";
    EXPECT_EQ(header->frame().origin.y, 0);
    // A = 150: 2 rows of 2 columns, x0 = nearest((220 - 130) / 2) = 45, y0 = nearest(10 + 40) = 50.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].x, 45);
    EXPECT_EQ(got[0].y, 50 - 15);
    // With two columns, index 2 is the first slot of the second row: 50 + 70 = 120, without the
    // raise of 15.
    EXPECT_EQ(got[2].y, 120);

    UIView* other = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 50, 10)); });
    // A new header takes the old one's place in the panel, so the old one must be detached and not
    // left underneath.
    panel->setHeaderView(other);
    EXPECT_EQ(header->superview(), nullptr);
    EXPECT_EQ(other->superview(), panel);
}

TEST(OFButtonPanel, MaximumChangesAddOrDropSlots) {
    UITestDriver driver;
    OFButtonPanel* panel = OFButtonPanel::panelWithFrame(CGRectMake(0, 0, 220, 150), 6, CGSizeMake(60, 60),
                                                         CGSizeMake(10, 10), nullptr);
    std::vector<UIView*> before;
    for (auto& s : panel->slots()) before.push_back(s.get());
    // Holds the view so that it can still be asked for its superview after the panel has dropped
    // it. The entries of \"before\" are bare pointers and are used only for the four slots that
    // stay.
    Ref<UIView> fifth = before[4];
    panel->setMaxButtons(4);
    ASSERT_EQ(panel->slots().size(), 4u);
    EXPECT_EQ(panel->maxButtonCount(), 4);
    EXPECT_EQ(fifth->superview(), nullptr);
    // The same views must remain: slots are dropped from the end, not rebuilt.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(panel->slots()[i].get(), before[i]);
    panel->setMaxButtons(7);
    EXPECT_EQ(panel->slots().size(), 7u);
    EXPECT_EQ(panel->slots()[6]->superview(), panel);
    // A negative maximum counts as none, and the panel can be filled again from that state.
    panel->setMaxButtons(-3);
    EXPECT_EQ(panel->slots().size(), 0u);
    panel->configureMaxButtonCount(2, CGSizeMake(30, 30), CGSizeMake(5, 5), nullptr);
    EXPECT_EQ(panel->slots().size(), 2u);
    EXPECT_EQ(panel->slots()[0]->frame().size.width, 30);
}

// Follows one button through the panel: placed in slot 1, disabled with a picture, disabled
// without one, and removed.
TEST(OFButtonPanel, ButtonsGoIntoEntriesAndDisabledOnesWearTheirDecoration) {
    UITestDriver driver;
    OFButtonPanel* panel = OFButtonPanel::panelWithFrame(CGRectMake(0, 0, 220, 150), 6, CGSizeMake(60, 60),
                                                         CGSizeMake(10, 10), nullptr);
    UIButton* button = UIButton::buttonWithType(UIButtonTypeCustom);
    // The button starts away from the origin, disabled and hidden, so the checks after setButton
    // show that all three are reset.
    button->setFrame(CGRectMake(33, 44, 60, 60));
    button->setEnabled(false);
    button->setHidden(true);
    // Held because setButton puts an entry in this view's place, and its superview is read
    // afterwards.
    Ref<UIView> replaced = panel->slots()[1];
    panel->setButton(button, 1);
    EXPECT_EQ(replaced->superview(), nullptr);
    auto* entry = NSCast<OFButtonPanelEntry>(panel->slots()[1].get());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->button(), button);
    EXPECT_EQ(button->superview(), entry);
    EXPECT_EQ(button->frame().origin.x, 0);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(button->isHidden());
    // The entry took over the place in the grid as well: index 1 is still the second column.
    EXPECT_EQ(origins(panel)[1].x, 80);

    UIImage* lock = solidImage(16, 16, 1, 1, 0);
    panel->disableButton(button, lock);
    EXPECT_FALSE(button->isEnabled());
    auto* decoration = NSCast<UIImageView>(entry->decoration());
    ASSERT_NE(decoration, nullptr);
    EXPECT_EQ(decoration->image(), lock);
    EXPECT_EQ(decoration->contentMode(), UIViewContentModeCenter);
    EXPECT_EQ(entry->subviews().back(), decoration) << "over the button";
    // Without a picture the earlier decoration is taken away, and the button stays disabled.
    panel->disableButton(button, nullptr);
    EXPECT_EQ(entry->decoration(), nullptr);
    EXPECT_EQ(decoration->superview(), nullptr);

    // Positions outside the slots change nothing.
    panel->setButton(UIButton::buttonWithType(UIButtonTypeCustom), 6);
    // With six slots, 6 and -1 are the nearest positions on either side of the valid 0 to 5.
    panel->setButton(UIButton::buttonWithType(UIButtonTypeCustom), -1);
    EXPECT_EQ(panel->slots().size(), 6u);
    panel->removeAllButtons();
    EXPECT_EQ(button->superview(), entry) << "the entry leaves with the button in it";
    EXPECT_EQ(entry->superview(), nullptr);
    // The entry's slot is not lost; the panel still has its full number, ready for the next
    // buttons.
    EXPECT_EQ(panel->slots().size(), 6u);
}

// A disabled button's own icon and title (views a layout put inside it) are
// dimmed with it; placed again, as the page's rebuild does once the server
// answers, it shows them at full strength.
TEST(OFButtonPanel, ADisabledButtonDimsItsIconAndTitleUntilPlacedAgain) {
    UITestDriver driver;
    OFButtonPanel* panel = OFButtonPanel::panelWithFrame(CGRectMake(0, 0, 220, 150), 6, CGSizeMake(60, 60),
                                                         CGSizeMake(10, 10), nullptr);
    UIButton* button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, 60, 60));
    button->setTitle("own", UIControlStateNormal);
    auto* icon = NSMakeAutoreleased<UIImageView>([](UIImageView* v) { return v->initWithFrame(CGRectMake(10, 5, 40, 40)); });
    auto* title = NSMakeAutoreleased<UILabel>([](UILabel* v) { return v->initWithFrame(CGRectMake(0, 45, 60, 15)); });
    button->addSubview(icon);
    button->addSubview(title);
    // Reads the views at each call, so one lambda serves before and after every change.
    auto alphas = [&] { return std::vector<float>{icon->alpha(), title->alpha()}; };
    // The second round is the one that proves the restoring: it starts with the views dimmed by
    // the first, whereas in the first they were at full strength anyway.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first placed" : "placed again");
        panel->removeAllButtons();
        panel->setButton(button, 0);
        EXPECT_EQ(alphas(), (std::vector<float>{1.0f, 1.0f}));
        panel->disableButton(button, nullptr);
        EXPECT_EQ(alphas(), (std::vector<float>{OFButtonPanelEntry::kDimmedContentAlpha, OFButtonPanelEntry::kDimmedContentAlpha}));
        // The button's own title follows its state, as every button's does.
        EXPECT_EQ(button->titleLabel()->alpha(), 1.0f);
    }
    // This time the button goes into the slot it already occupies, without removeAllButtons in
    // between, and must still come back enabled and undimmed.
    panel->setButton(button, 0);
    EXPECT_EQ(alphas(), (std::vector<float>{1.0f, 1.0f}));
    EXPECT_TRUE(button->isEnabled());
}
