// The shared leading cell's icons and header width, and the plain header.
#include <gtest/gtest.h>

#include "Foundation/NSAutoreleasePool.h"
#include "OFDefaultLeadingCell.h"
#include "OFImageLoader.h"
#include "OFTableCellBackgroundView.h"
#include "OFTableControllerHelper.h"
#include "OFPlainTableHeaderController.h"
#include "OFUser.h"
#include "VuzoVedev.h"
#include "../support/ReviewPictures.h"

namespace {

// Counts the taps that reach it. The cell calls its target by selector, so both methods are
// registered by name below.
class IconTapTarget : public NSObject {
    NS_CLASS(IconTapTarget, NSObject)
public:
    int left = 0, right = 0;
    void leftTapped() { ++left; }
    void rightTapped() { ++right; }
};

OFUser* user(const std::string& id) {
    auto* u = NSCreate<OFUser>();
    u->setResourceId(id);
    return u;
}

// Made through the cell's own initializer and autoreleased, so each test needs its pool in place
// before calling this.
OFDefaultLeadingCell* newCell() {
    return NSMakeAutoreleased<OFDefaultLeadingCell>(
        [](OFDefaultLeadingCell* c) { return c->initOFTableCellHelper("DefaultLeading"); });
}

}  // namespace

// Ties the names given to sel() in the tests to the methods; a renamed method has to be changed in
// both places.
NS_IMPLEMENT_CLASS(IconTapTarget, NSObject,
    cls.method("leftTapped", &IconTapTarget::leftTapped);
    cls.method("rightTapped", &IconTapTarget::rightTapped);
)

TEST(DefaultLeadingCell, TheHeaderGivesWayToTheIconsOnce) {
    NSAutoreleasePool pool;
    OFDefaultLeadingCell* cell = newCell();
    const CGRect start = cell->headerContainerView()->frame();
    cell->enableLeftIconView();
    const CGRect once = cell->headerContainerView()->frame();
    const CGRect icon = cell->leftIconView()->frame();
    // The header begins 10 points after the icon's right edge. As its own right edge stays put, it
    // loses in width exactly what its left edge moves.
    EXPECT_FLOAT_EQ(once.origin.x, icon.origin.x + icon.size.width + 10);
    EXPECT_FLOAT_EQ(once.origin.x + once.size.width, start.origin.x + start.size.width) << "the right edge stays";
    cell->enableLeftIconView();
    EXPECT_TRUE(CGRectEqualToRect(cell->headerContainerView()->frame(), once)) << "a second enable moves nothing";

    cell->enableBothRightIconViews();
    CGRect narrowed = cell->headerContainerView()->frame();
    // The second icon from the right is the one nearer the header, so the header ends 10 points
    // before that one and not before the outer icon.
    EXPECT_FLOAT_EQ(narrowed.origin.x + narrowed.size.width, cell->secondFromRightIconView()->frame().origin.x - 10);
    cell->disableSecondFromRightIconView();
    CGRect wider = cell->headerContainerView()->frame();
    EXPECT_GT(wider.size.width, narrowed.size.width);
    cell->disableBothRightIconViews();
    // With both right icons gone, the margin on the right equals the one on the left. The left
    // icon is still enabled, so that margin is the wide one and the header doesn't return to its
    // starting width.
    EXPECT_FLOAT_EQ(cell->headerContainerView()->frame().size.width,
                    cell->frame().size.width - 2 * cell->headerContainerView()->frame().origin.x);
}

// Without a running client there is no local player: a comparison with
// nobody shows one picture, with another player two.
TEST(DefaultLeadingCell, AComparisonShowsTwoPicturesOnlyForAnotherPlayer) {
    NSAutoreleasePool pool;
    // The cases below rest on there being no local player, so the test stops here if there is one.
    ASSERT_EQ(VuzoVedev::localUser(), nullptr);
    struct Case {
        OFUser* compared;
        bool two;
    };
    for (Case c : {Case{nullptr, false}, Case{user("7"), true}}) {
        OFDefaultLeadingCell* cell = newCell();
        cell->populateRightIconsAsComparison(c.compared);
        EXPECT_FALSE(cell->rightIconView()->isHidden());
        // The first picture shows in both cases; the second appears only when there is a player to
        // compare with.
        EXPECT_EQ(!cell->secondFromRightIconView()->isHidden(), c.two) << (c.compared ? c.compared->resourceId() : "nil");
    }
    // Given an image URL instead of a player, the cell shows both pictures, and the URL goes to
    // the outer right one.
    OFDefaultLeadingCell* url = newCell();
    url->populateRightIconsAsComparisonWithImageUrl("http://127.0.0.1:9/p.png");
    EXPECT_FALSE(url->secondFromRightIconView()->isHidden());
    EXPECT_EQ(url->rightIconView()->imageUrl(), "http://127.0.0.1:9/p.png");
}

TEST(DefaultLeadingCell, IconTapsReachTheTargetOnlyWhenOneIsSet) {
    NSAutoreleasePool pool;
    OFDefaultLeadingCell* cell = newCell();
    // With neither target nor selector set, both handlers must simply return.
    cell->onClickedLeftIcon();
    cell->onClickedRightIcon();
    auto* target = NSCreate<IconTapTarget>();
    cell->setCallbackTarget(target);
    cell->onClickedLeftIcon();
    EXPECT_EQ(target->left, 0) << "no selector yet";
    cell->setLeftIconSelector(sel("leftTapped"));
    cell->setRightIconSelector(sel("rightTapped"));
    // The left tap goes through the control's event and so also checks that the icon is wired to
    // its handler; the right one calls the handler directly.
    cell->leftIconView()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    cell->onClickedRightIcon();
    EXPECT_EQ(target->left, 1);
    EXPECT_EQ(target->right, 1);
}

// Its icons take taps, so the cell takes touches; as a section's first row it
// still wears the leading background under its white header, in every state.
TEST(DefaultLeadingCell, WearsTheLeadingBackgroundThoughItsIconsTakeTaps) {
    NSAutoreleasePool pool;
    // Set up before the image is loaded and kept until the test ends.
    review::ArtBundle art;
    UIImage* leading = OFImageLoader::loadImage("OFLeadingCellBackground.png");
    ASSERT_NE(leading, nullptr);
    OFTableControllerHelper* table = NSCreate<OFTableControllerHelper>();
    OFDefaultLeadingCell* cell = newCell();
    // The point of the test: a cell that takes touches could be mistaken for an ordinary row and
    // lose the leading background.
    ASSERT_TRUE(cell->isUserInteractionEnabled());
    table->configureCell(cell, true, false, false);
    auto* normal = dynamic_cast<OFTableCellBackgroundView*>(cell->backgroundView());
    auto* selected = dynamic_cast<OFTableCellBackgroundView*>(cell->selectedBackgroundView());
    ASSERT_TRUE(normal && selected);
    // Images are compared by pointer, so this also needs the loader to give the same object each
    // time it is asked for this name.
    EXPECT_EQ(normal->image(), leading);
    EXPECT_EQ(selected->image(), leading);
}

TEST(PlainTableHeader, SpansTheListItHeads) {
    NSAutoreleasePool pool;
    auto* header = NSCreate<OFPlainTableHeaderController>();
    auto* list = NSMakeAutoreleased<UIView>([](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, 480, 300)); });
    header->resizeView(list);
    // The header takes the width of the list, 480, but not its height: it is 60 points high and
    // not 300.
    EXPECT_TRUE(CGRectEqualToRect(header->view()->frame(), CGRectMake(0, 0, 480, 60)));
    ASSERT_NE(header->headerLabel(), nullptr);
}
