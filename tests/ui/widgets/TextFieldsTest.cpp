// The dashboard's text controls, driven through the touch input and the
// on-screen keyboard inside a turned landscape dashboard: the field that
// keeps itself above the keyboard, the field that grows a line at a time,
// and the text views' insets, line snapping and backgrounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "GL/GLDisplay.h"
#include "OFDefaultTextField.h"
#include "OFDefaultTextFieldDelegate.h"
#include "OFDefaultTextView.h"
#include "OFExpandableSinglelineTextField.h"
#include "OFExpandableSinglelineTextFieldDelegate.h"
#include "OFMultilineTextField.h"
#include "OFTextView.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIWindow.h"
#include "UITestDriver.h"
#include "UIWindow+VuzoVedev.h"
#include "VuzoVedev.h"

namespace {

// Observer that notes the keyboard's size from the did-show notification, so that the tests can
// work out the expected heights without knowing the keyboard's measurements.
class KeyboardWatcher : public NSObject {
    NS_CLASS(KeyboardWatcher, NSObject)
    void shown(NSNotification* n) { keyboard = OFGetKeyboardSize(n->userInfo()); }
    // Zero until a notification has come, which is why a height above 0 proves that the keyboard
    // really appeared.
    CGSize keyboard = CGSizeZero;
};

}  // namespace

// Registers the method under the selector name that addObserver is given. This stands at global
// scope, so the unnamed namespace is closed before it and opened again after it.
NS_IMPLEMENT_CLASS(KeyboardWatcher, NSObject,
    cls.method("shown:", &KeyboardWatcher::shown);
)

namespace {

// Makes a view of type T with the given frame. The result is autoreleased: callers do not release
// it, and it lives until the surrounding pool drains unless something else keeps it.
template <class T>
T* textFieldsMake(CGRect frame) {
    return NSMakeAutoreleased<T>([frame](T* v) { return v->initWithFrame(frame); });
}

// A landscape dashboard turned inside the portrait window, as the client shows it.
struct TextFieldsDashboard {
    // Both pointers are borrowed. The views belong to the autorelease pool and to the view tree,
    // so they are to be used within the pool of the test that made them.
    UIWindow* window;
    UIView* root;
};

// Needs an autorelease pool in the caller. Coordinates inside root are landscape ones, 480 wide
// and 320 high, although the window is 320 by 480.
TextFieldsDashboard turnedDashboard() {
    auto* window = textFieldsMake<UIWindow>(CGRectMake(0, 0, 320, 480));
    window->setBackgroundColor(UIColor::colorWithRed(0.2f, 0.25f, 0.3f, 1));
    window->makeKeyAndVisible();
    auto* root = textFieldsMake<UIView>(CGRectMake(0, 0, 480, 320));
    // The turn is about the centre, so root is centred on the window first. Its half sizes 240 and
    // 160 change places under the quarter turn, and 160 ± 160 by 240 ± 240 covers the window
    // exactly.
    root->setCenter(CGPointMake(160, 240));
    root->setTransform(CGAffineTransformMakeRotation(static_cast<float>(M_PI_2)));
    root->setBackgroundColor(UIColor::colorWithRed(0.92f, 0.93f, 0.95f, 1));
    window->addSubview(root);
    return {window, root};
}

// The dashboard's orientation and top-level view are static state of the client, shared with other
// tests. The fixture sets the orientation beforehand and puts both in order afterwards.
class TextFields : public ::testing::Test {
protected:
    void SetUp() override {
        savedOrientation_ = VuzoVedev::getDashboardOrientation();
        VuzoVedev::setDashboardOrientation(3);
    }
    void TearDown() override {
        // A test may have set a root view that lives no longer than its own pool. Clearing it
        // keeps later code from being handed that view.
        VuzoVedev::setTopLevelView(nullptr);
        VuzoVedev::setDashboardOrientation(savedOrientation_);
    }
    int savedOrientation_ = 1;
};

TEST_F(TextFields, FlagsReadNoUntilTheDelegateIsMadeAndItIsMadeOnce) {
    NSAutoreleasePool pool;
    auto* field = textFieldsMake<OFDefaultTextField>(CGRectMake(0, 0, 200, 30));
    EXPECT_FALSE(field->closeKeyboardOnReturn());
    EXPECT_FALSE(field->manageScrollViewOnFocus());
    // Writing the value a flag already reads must not create the delegate as a side effect.
    field->setCloseKeyboardOnReturn(false);
    field->setManageScrollViewOnFocus(false);
    EXPECT_EQ(field->intermediateDelegate(), nullptr) << "NO makes no delegate";

    // The first YES creates the delegate, installs it as the field's delegate and gives it the
    // field as owner.
    field->setCloseKeyboardOnReturn(true);
    OFDefaultTextFieldDelegate* made = field->intermediateDelegate();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(field->delegate(), made);
    EXPECT_EQ(made->owner(), field);
    // The second flag goes to the same object. A new delegate here would lose the first flag,
    // which is read back below.
    field->setManageScrollViewOnFocus(true);
    EXPECT_EQ(field->intermediateDelegate(), made);
    EXPECT_TRUE(field->closeKeyboardOnReturn());
    EXPECT_TRUE(field->manageScrollViewOnFocus());
    // The flags are independent: switching one off leaves the other on.
    field->setCloseKeyboardOnReturn(false);
    EXPECT_FALSE(field->closeKeyboardOnReturn());
    EXPECT_TRUE(field->manageScrollViewOnFocus());
}

TEST_F(TextFields, ReturnClosesTheKeyboardOnlyWhenAsked) {
    // The driver is declared before the pool, so the pool drains first and the views go while the
    // driver still exists.
    UITestDriver driver;
    NSAutoreleasePool pool;
    TextFieldsDashboard d = turnedDashboard();
    auto* field = textFieldsMake<OFDefaultTextField>(CGRectMake(20, 20, 200, 30));
    field->setBorderStyle(UITextBorderStyleRoundedRect);
    d.root->addSubview(field);
    driver.settle();

    driver.tap(field);
    ASSERT_TRUE(field->isFirstResponder());
    driver.typeText("Robin");
    driver.pressReturn();
    EXPECT_TRUE(field->isFirstResponder()) << "no delegate: Return leaves the keyboard up";

    // Switched on while the field is being edited: it takes effect with the next Return, without a
    // new tap. The text typed earlier comes through unchanged.
    field->setCloseKeyboardOnReturn(true);
    driver.pressReturn();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(field->text(), "Robin");
    driver.settle();
}

// The scroll view shrinks to end at the keyboard while it is up, for a field
// directly in it or one level deeper; a field deeper still is left alone.
TEST_F(TextFields, ScrollViewTwoLevelsUpIsManagedThreeIsNot) {
    struct Case {
        int depth;  // 1: the field is the scroll view's subview
        bool managed;
    };
    for (const Case c : {Case{1, true}, Case{2, true}, Case{3, false}}) {
        SCOPED_TRACE("depth " + std::to_string(c.depth));
        UITestDriver driver;
        NSAutoreleasePool pool;
        TextFieldsDashboard d = turnedDashboard();
        VuzoVedev::setTopLevelView(d.root);
        // The scroll view starts at 44 and is 276 high, so it ends at 320, the lower edge of the
        // dashboard. The whole keyboard therefore overlaps it.
        auto* scroll = textFieldsMake<UIScrollView>(CGRectMake(0, 44, 480, 276));
        scroll->setContentSize(CGSizeMake(480, 600));
        d.root->addSubview(scroll);
        UIView* parent = scroll;
        // Puts depth - 1 boxes between the scroll view and the field: none for depth 1, one for
        // depth 2, two for depth 3.
        for (int level = 1; level < c.depth; ++level) {
            auto* box = textFieldsMake<UIView>(CGRectMake(10, 10, 460, 400));
            parent->addSubview(box);
            parent = box;
        }
        auto* field = textFieldsMake<OFDefaultTextField>(CGRectMake(10, 200, 200, 30));
        field->setBorderStyle(UITextBorderStyleRoundedRect);
        // The flag is set before the field has a superview, so the scroll view has to be looked up
        // later, from the field's place in the tree.
        field->setManageScrollViewOnFocus(true);
        parent->addSubview(field);
        EXPECT_EQ(field->intermediateDelegate()->getScrollView() != nullptr, c.managed);

        auto* watcher = NSCreate<KeyboardWatcher>();
        NSNotificationCenter::defaultCenter()->addObserver(watcher, sel("shown:"), UIKeyboardDidShowNotification, nullptr);
        driver.settle();
        driver.tap(field);
        ASSERT_TRUE(driver.settle());
        ASSERT_GT(watcher->keyboard.height, 0);
        // The delegate keeps track of the keyboard in the unmanaged case too; what differs is
        // whether a scroll view is resized.
        EXPECT_TRUE(field->intermediateDelegate()->isKeyboardShown());
        // A managed scroll view keeps its top at 44 and ends where the keyboard begins. A keyboard
        // 160 high, for example, would leave 320 - 44 - 160 = 116. The value is fixed before the
        // second notification below, which reaches the watcher as well.
        const float expected = c.managed ? 320 - 44 - watcher->keyboard.height : 276;
        EXPECT_FLOAT_EQ(scroll->frame().size.height, expected);
        EXPECT_FLOAT_EQ(scroll->frame().origin.y, 44);

        // A second did-show while the keyboard is up changes nothing (one shrink per appearance).
        NSNotificationCenter::defaultCenter()->postNotificationName(UIKeyboardDidShowNotification, nullptr);
        driver.settle();
        EXPECT_FLOAT_EQ(scroll->frame().size.height, expected);

        // Losing the focus hides the keyboard. The original 276 must come back exactly, so the
        // delegate has to remember the height from before the shrink.
        field->resignFirstResponder();
        ASSERT_TRUE(driver.settle());
        EXPECT_FALSE(field->intermediateDelegate()->isKeyboardShown());
        EXPECT_FLOAT_EQ(scroll->frame().size.height, 276) << "restored when the keyboard goes";
        // The watcher is taken off the centre before the pool that holds it drains at the end of
        // the round.
        NSNotificationCenter::defaultCenter()->removeObserver(watcher);
    }
}

// --- the growing field ---------------------------------------------------------------------

class ResizeCounter : public OFExpandableSinglelineTextFieldDelegate {
public:
    void multilineTextFieldDidResize(OFExpandableSinglelineTextField*) override { ++calls; }
    int calls = 0;
};

TEST_F(TextFields, ExpandableFieldGrowsALineAtATimeBetweenItsLimits) {
    // The limits given to the field, and the limits it is expected to work with after they have
    // been put right.
    struct Case {
        int minLines, maxLines;
        int usedMin, usedMax;
    };
    const Case cases[] = {
        {1, 3, 1, 3},
        {2, 4, 2, 4},
        {0, 0, 1, 1},  // no limits given: one line
        {4, 2, 2, 2},  // a minimum above the maximum gives way
    };
    const std::string words = "the quick brown bird flies over the lazy cave and back again and again "
                              "until the seeds run out and the night falls over the valley of trees";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minLines) + ".." + std::to_string(c.maxLines));
        NSAutoreleasePool pool;
        auto* field = textFieldsMake<OFExpandableSinglelineTextField>(CGRectMake(10, 10, 160, 26));
        field->setMinLines(c.minLines);
        field->setMaxLines(c.maxLines);
        ResizeCounter counter;
        field->setMultilineTextFieldDelegate(&counter);
        const float line = field->lineHeight();
        ASSERT_GT(line, 10);
        EXPECT_TRUE(field->shouldModifySize());

        std::vector<float> heights;
        int calls = 0;
        // Three characters at a time is less than a line of this width holds, so the text gains no
        // more than one line per step and no height is skipped.
        for (size_t n = 0; n <= words.size(); n += 3) {
            field->setText(words.substr(0, n));
            // One call per setText, even when the height stays the same. It reports a measurement,
            // not a change.
            EXPECT_EQ(counter.calls, ++calls) << "told after every measurement";
            const float h = field->frame().size.height;
            // Notes a height only when it differs from the last one, so falling back or jumping to
            // and fro would lengthen the list and fail the size check.
            if (heights.empty() || heights.back() != h) heights.push_back(h);
        }
        // Up one line at a time from the minimum to the maximum, never further.
        ASSERT_EQ(heights.size(), static_cast<size_t>(c.usedMax - c.usedMin + 1));
        // The field is its lines plus a margin of 7. For limits 1 and 3 the list must be line + 7,
        // 2 * line + 7 and 3 * line + 7; for 4 and 2 it is the single height 2 * line + 7.
        for (size_t i = 0; i < heights.size(); ++i)
            EXPECT_FLOAT_EQ(heights[i], (c.usedMin + static_cast<int>(i)) * line + 7);
        // And back down as the text goes, never below the minimum.
        for (size_t n = words.size(); n > 0; n -= std::min<size_t>(n, 5)) {
            // The loop takes away 5 characters at a time, or the rest when fewer remain. The
            // length is unsigned, so a plain subtraction of 5 could wrap round instead of stopping
            // at 0.
            field->setText(words.substr(0, n));
            EXPECT_GE(field->frame().size.height, c.usedMin * line + 7);
        }
        field->setText("");
        EXPECT_FLOAT_EQ(field->frame().size.height, c.usedMin * line + 7);
        EXPECT_EQ(field->frame().origin.y, 10) << "grows downwards";
    }
}

TEST_F(TextFields, ExpandableFieldGrowsAsThePlayerTypes) {
    UITestDriver driver;
    NSAutoreleasePool pool;
    TextFieldsDashboard d = turnedDashboard();
    auto* field = textFieldsMake<OFExpandableSinglelineTextField>(CGRectMake(20, 20, 150, 26));
    // No minimum is set, so the field starts with one line, as the case without limits above does.
    field->setMaxLines(3);
    d.root->addSubview(field);
    driver.settle();
    const float line = field->lineHeight();
    driver.tap(field);
    ASSERT_TRUE(field->isEditing());
    driver.typeText("hello");
    EXPECT_FLOAT_EQ(field->frame().size.height, line + 7);
    EXPECT_EQ(field->text(), "hello");
    // These 32 characters carry the text on to a second line. The field grows during the typing
    // itself, with no setText from the test.
    driver.typeText(" there, a few more words to wrap");
    EXPECT_FLOAT_EQ(field->frame().size.height, 2 * line + 7);
    EXPECT_EQ(field->internalTextView()->frame().size.height, field->frame().size.height)
        << "the text view follows the field";
    // Takes off exactly the 32 characters added last, so "hello" remains and the field shrinks
    // back to one line.
    for (int i = 0; i < 32; ++i) driver.pressBackspace();
    EXPECT_EQ(field->text(), "hello");
    EXPECT_FLOAT_EQ(field->frame().size.height, line + 7);
    // Sends the keyboard away and lets that finish while the views are still there.
    field->resignFirstResponder();
    driver.settle();
}

TEST_F(TextFields, LargeScreenFieldUsesItsFontAndMargin) {
    // The device profile is shared by the whole process, so its name is kept and selected again at
    // the end.
    const std::string saved = UIDevice::profile().name;
    GLDisplay::shared().close();  // a profile is chosen before the display opens
    ASSERT_TRUE(UIDevice::selectProfile("ipad"));
    {
        // A pool of its own, so that the field made under the large profile is gone before the old
        // profile returns.
        NSAutoreleasePool pool;
        auto* field = textFieldsMake<OFExpandableSinglelineTextField>(CGRectMake(0, 0, 200, 30));
        field->setText("one line");
        EXPECT_EQ(field->internalTextView()->font()->pointSize(), 13);
        // The margin is 15 here, against 7 on the small screen.
        EXPECT_FLOAT_EQ(field->frame().size.height, field->lineHeight() + 15);
    }
    UIDevice::selectProfile(saved);
}

// --- text views ------------------------------------------------------------------------------

TEST_F(TextFields, LineSnappedTextViewAndInsets) {
    NSAutoreleasePool pool;
    auto* view = textFieldsMake<OFTextView>(CGRectMake(0, 0, 100, 60));
    view->setLineHeight(15);
    // Heights are cut down to whole lines: 59 holds three lines of 15, which gives 45, while 60 is
    // exactly four and stays. The width is passed through.
    view->setContentSize(CGSizeMake(100, 59));
    EXPECT_EQ(view->contentSize().width, 100);
    EXPECT_EQ(view->contentSize().height, 45);
    view->setContentSize(CGSizeMake(80, 60));
    EXPECT_EQ(view->contentSize().height, 60);
    // The values asked for are not used: the view puts in its own insets, 3 above and below and
    // none at the sides.
    view->setContentInset(UIEdgeInsetsMake(20, 20, 20, 20));
    EXPECT_EQ(view->contentInset().top, 3);
    EXPECT_EQ(view->contentInset().left, 0);
    EXPECT_EQ(view->contentInset().bottom, 3);
    EXPECT_EQ(view->contentInset().right, 0);
    // The text it holds changes its content size through the same snapping.
    view->setText("one\ntwo\nthree\nfour\nfive\nsix");
    EXPECT_EQ(static_cast<int>(view->contentSize().height) % 15, 0);

    const std::string saved = UIDevice::profile().name;
    GLDisplay::shared().close();  // a profile is chosen before the display opens
    ASSERT_TRUE(UIDevice::selectProfile("ipad"));
    // The profile is consulted when the insets are set, so the view made under the earlier profile
    // now answers with 0 at the top.
    view->setContentInset(UIEdgeInsetsMake(20, 20, 20, 20));
    EXPECT_EQ(view->contentInset().top, 0);
    EXPECT_EQ(view->contentInset().bottom, 3);
    UIDevice::selectProfile(saved);
}

TEST_F(TextFields, MultilineFieldBackgroundFollowsTheScrolledText) {
    NSAutoreleasePool pool;
    auto* field = textFieldsMake<OFMultilineTextField>(CGRectMake(0, 0, 200, 80));
    UITextField* bg = field->backgroundTextField();
    ASSERT_NE(bg, nullptr);
    // Earlier subviews are drawn first, so standing at the front of the list puts the background
    // under the text. With interaction off, touches are not taken by it.
    EXPECT_EQ(field->subviews().front(), bg) << "behind the text";
    EXPECT_FALSE(bg->isUserInteractionEnabled());
    EXPECT_EQ(bg->borderStyle(), UITextBorderStyleRoundedRect);
    field->setContentSize(CGSizeMake(200, 400));
    // The background is a subview and would scroll away with the text. It is moved to the offset,
    // with fractions dropped: 37.8 becomes 37 and 0.6 becomes 0. Its height stays the visible 80,
    // not the 400 of the content.
    field->setContentOffset(CGPointMake(0.6f, 37.8f));
    EXPECT_EQ(bg->frame().origin.x, 0);
    EXPECT_EQ(bg->frame().origin.y, 37);
    EXPECT_EQ(bg->frame().size.height, 80);
    // Only the top inset is altered, from 9 to 4; the other three come back as given.
    field->setContentInset(UIEdgeInsetsMake(9, 5, 6, 7));
    EXPECT_EQ(field->contentInset().top, 4);
    EXPECT_EQ(field->contentInset().left, 5);
    EXPECT_EQ(field->contentInset().bottom, 6);
    EXPECT_EQ(field->contentInset().right, 7);
}

TEST_F(TextFields, FramedTextViewKeepsItsFrameJustBelowIt) {
    NSAutoreleasePool pool;
    auto* parent = textFieldsMake<UIView>(CGRectMake(0, 0, 300, 200));
    auto* before = textFieldsMake<UIView>(CGRectMake(0, 0, 10, 10));
    auto* after = textFieldsMake<UIView>(CGRectMake(0, 0, 10, 10));
    parent->addSubview(before);
    parent->addSubview(after);
    auto* text = textFieldsMake<OFDefaultTextView>(CGRectMake(20, 30, 200, 90));
    // The frame picture is a sibling of the text view, not a subview. Inserting between two other
    // views shows that it goes directly below the text: before, picture, text, after.
    parent->insertSubviewBelowSubview(text, after);
    UIImageView* bg = text->bgView();
    ASSERT_NE(bg, nullptr);
    const std::vector<UIView*> order = parent->subviews();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[1], bg);
    EXPECT_EQ(order[2], text);
    EXPECT_EQ(bg->frame().origin.x, 20);
    EXPECT_EQ(bg->frame().size.height, 90);
    // Being a sibling, the picture does not move along by itself; the text view has to pass on its
    // new frame.
    text->setFrame(CGRectMake(40, 50, 180, 70));
    EXPECT_EQ(bg->frame().origin.y, 50);
    EXPECT_EQ(bg->frame().size.width, 180);
    // Leaving the parent takes the picture along, so the four subviews become two.
    text->removeFromSuperview();
    EXPECT_EQ(bg->superview(), nullptr);
    EXPECT_EQ(parent->subviews().size(), 2u);
    // Back in, the same picture returns with it.
    parent->addSubview(text);
    // The same object as before: the text view kept it while both were outside the tree.
    EXPECT_EQ(text->bgView(), bg);
    EXPECT_EQ(bg->superview(), parent);
}

}  // namespace
