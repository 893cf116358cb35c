// The attributed label with links: touches that pass through a label
// without links and reach the delegate through a link, text that replaces
// links, detection by kind, characters under points, the fitting size, and
// the shadow as drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CTParagraphStyle.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDataDetector.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "OFLinkLabel.h"
#include "OFMarkupLanguage.h"
#include "UIKit/UIFont.h"
#include "UIKit/UITouchInput.h"
#include "UIKit/UIWindow.h"
#include "ViewRendering.h"
#include "ZFont.h"
#include "CustomFontStringDrawing.h"
#include <algorithm>
#include <memory>

namespace {

// Sits behind the label as a plain view and counts the touches the label lets through. The
// override neither forwards nor handles the touch, so `began` rises by one for each touch
// delivered here and by nothing else.
class TouchCounter : public UIView {
    NS_CLASS(TouchCounter, UIView)
    int began = 0;
    void touchesBegan(UITouchSet*, UIEvent*) override { ++began; }
};
NS_IMPLEMENT_CLASS(TouchCounter, UIView)

// Writes down the calls it answers; `answers` says which those are.
class LinkRecorder : public OFLinkLabelDelegate {
public:
    // All five selectors are answered by default. Taking one out makes respondsTo deny it, which
    // stands in for a delegate that leaves that method out.
    std::vector<Selector> answers{kDidSelectLinkWithURL, kDidSelectLinkWithAddress, kDidSelectLinkWithPhoneNumber,
                                  kDidSelectLinkWithDate, kDidSelectLinkWithDateTimeZoneDuration};
    // One list for all kinds, each entry led by its kind, so that comparing the whole vector
    // checks the call made, its argument, its order, and that no other call came.
    std::vector<std::string> calls;

    bool respondsTo(Selector s) const override { return std::find(answers.begin(), answers.end(), s) != answers.end(); }
    void attributedLabelDidSelectLinkWithURL(OFLinkLabel*, NSURL* url) override {
        calls.push_back("url " + url->absoluteString());
    }
    // Only the street is written down; the other address components are dropped.
    void attributedLabelDidSelectLinkWithAddress(OFLinkLabel*, NSDictionary* c) override {
        calls.push_back("address " + c->stringForKey(NSTextCheckingStreetKey));
    }
    void attributedLabelDidSelectLinkWithPhoneNumber(OFLinkLabel*, const std::string& n) override {
        calls.push_back("phone " + n);
    }
    void attributedLabelDidSelectLinkWithDate(OFLinkLabel*, NSDate* d) override {
        calls.push_back("date " + d->description());
    }
    // The overload with a time zone adds " in " and the zone, so the list tells which of the two
    // date methods was called. The duration is not recorded.
    void attributedLabelDidSelectLinkWithDate(OFLinkLabel*, NSDate* d, const std::string& zone, NSTimeInterval) override {
        calls.push_back("date " + d->description() + " in " + zone);
    }
};

class LinkLabelTest : public testing::Test {
protected:
    // Returns an autoreleased label, which the fixture's pool keeps for the length of the test.
    // The look is set here, before any text, because attributed() copies it from the label. Zero
    // lines means no limit, and middleOfCharacter() counts on that and on the word wrapping.
    OFLinkLabel* makeLabel(CGRect frame) {
        OFLinkLabel* l = NSMakeAutoreleased<OFLinkLabel>([&](OFLinkLabel* x) { return x->initWithFrame(frame); });
        l->setFont(UIFont::fontWithName("Helvetica", 17));
        l->setTextColor(UIColor::blackColor());
        l->setNumberOfLines(0);
        l->setLineBreakMode(UILineBreakModeWordWrap);
        return l;
    }
    // The label's look over the whole text.
    ZMutableAttributedString* attributed(OFLinkLabel* l, const std::string& text) {
        // The attributes are read from the label at this moment; a font or colour set on it later
        // does not reach a string already made.
        return NSMakeAutoreleased<ZMutableAttributedString>([&](ZMutableAttributedString* s) {
            return s->initWithString(text, OFLinkLabel::NSAttributedStringAttributesFromLabel(l));
        });
    }
    // The middle of the character at the index, from the label's own layout.
    CGPoint middleOfCharacter(OFLinkLabel* l, size_t index) {
        // Lays the text out a second time with the label's bounds and makeLabel's settings (no
        // line limit, word wrap, left aligned), then looks the index up among the characters'
        // starts. A test that gave its label another wrapping or alignment would get points that
        // miss the characters. The result is in the label's own coordinates, so window tests
        // convert it.
        ZAttributedString* text = l->attributedText();
        std::vector<TextLine> lines;
        FLLayoutTextLines(text->units(), text->attributes(), l->bounds().size.width, l->bounds().size.height, 0,
                          UILineBreakModeWordWrap, UITextAlignmentLeft, lines);
        for (const TextLine& line : lines)
            for (size_t k = 0; k < line.starts.size(); ++k)
                if (line.starts[k] == index) {
                    // A character ends where the next one on its line begins; the last one ends at
                    // the line's right edge. In "ab link cd", character 9 is the last, so its
                    // middle lies between its left edge and line.right.
                    const float right = k + 1 < line.lefts.size() ? line.lefts[k + 1] : line.right;
                    return CGPointMake((line.lefts[k] + right) / 2, line.top + line.height / 2);
                }
        // This marks the test as failed but does not stop it, so the caller goes on with the zero
        // point and may report further failures that follow from this one.
        ADD_FAILURE() << "no character " << index;
        return CGPointZero;
    }

    // As a fixture member it exists before the test body runs and is drained after it, so the raw
    // pointers from makeLabel() and attributed() hold throughout the body.
    NSAutoreleasePool pool;
};

TEST_F(LinkLabelTest, WithoutLinksTouchesReachTheViewBehind) {
    UIWindow* window = NSMakeAutoreleased<UIWindow>([](UIWindow* w) { return w->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    window->makeVisible();
    window->makeKeyWindow();
    TouchCounter* behind = NSMakeAutoreleased<TouchCounter>([](TouchCounter* v) { return v->initWithFrame(CGRectMake(0, 0, 320, 480)); });
    OFLinkLabel* label = makeLabel(CGRectMake(10, 10, 300, 60));
    window->addSubview(behind);
    // Added last, so the label lies in front of the counter. Were it behind, the counter would
    // take the touches whatever the label did and the test would prove nothing.
    window->addSubview(label);
    label->setText(attributed(label, "Visit the forum now"));
    EXPECT_FALSE(label->isUserInteractionEnabled());
    // The point (20, 20) lies inside the label's frame, which runs from (10, 10) to (310, 70), yet
    // the hit test goes past it.
    EXPECT_EQ(window->hitTest(CGPointMake(20, 20), nullptr), behind);

    UITouchInput input;
    // Down and up carry the same id {1, 1} and the same point, which makes them one short tap of
    // 0.05 seconds. The flush comes before any expectation reads the counts.
    auto tap = [&](CGPoint p) {
        input.touchDown({1, 1}, p, 0);
        input.touchUp({1, 1}, p, 0.05);
        input.flush();
    };
    tap(CGPointMake(20, 20));
    EXPECT_EQ(behind->began, 1);

    // A link takes the touches on it, and only those.
    LinkRecorder recorder;
    label->setDelegate(&recorder);
    // In "Visit the forum now" the range (10, 5) is "forum", so character 12 below is its "r" and
    // character 1 is the "i" of "Visit", well clear of the link.
    label->addLinkToURL(NSURL::URLWithString("http://example.com/forum"), NSMakeRange(10, 5));
    EXPECT_TRUE(label->isUserInteractionEnabled());
    // The label sits at (10, 10) in the window, so a point from its own layout has to be converted
    // before the window can be asked about it.
    const CGPoint onLink = label->convertPointToWindow(middleOfCharacter(label, 12));
    EXPECT_EQ(window->hitTest(onLink, nullptr), label);
    tap(onLink);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"url http://example.com/forum"});
    // Still 1 from the first tap: the touch on the link went to the delegate and did not also
    // reach the view behind.
    EXPECT_EQ(behind->began, 1);
    tap(label->convertPointToWindow(middleOfCharacter(label, 1)));
    EXPECT_EQ(behind->began, 2);
    // Switched off, it takes none.
    label->setUserInteractionEnabled(false);
    // The link is still there; the explicit switch wins over it, and the same point now finds the
    // counter.
    EXPECT_EQ(window->hitTest(onLink, nullptr), behind);
    // The key window is given up through the class, not through this window, so it is state that
    // would outlast the test and meet the next one.
    window->setHidden(true);
    UIWindow::resignKeyWindow();
}

TEST_F(LinkLabelTest, NewAttributedTextForgetsEveryLink) {
    OFLinkLabel* label = makeLabel(CGRectMake(0, 0, 300, 60));
    label->setText(attributed(label, "one two three"));
    // In "one two three" this is "two", characters 4 to 6, and the next link is "one", 0 to 2.
    // Index 5 is therefore inside a link and index 8, the start of "three", outside both.
    label->addLinkToURL(NSURL::URLWithString("http://a.example"), NSMakeRange(4, 3));
    label->addLinkToPhoneNumber("555-1234", NSMakeRange(0, 3));
    ASSERT_EQ(label->links().size(), 2u);
    // The link look over the link's range only.
    auto* blue = NSCast<UIColor>(label->attributedText()->attribute(kCTForegroundColorAttributeName, 5, nullptr));
    ASSERT_NE(blue, nullptr);
    EXPECT_TRUE(blue->isEqual(UIColor::blueColor()));
    EXPECT_EQ(label->attributedText()->attribute(kCTUnderlineStyleAttributeName, 8, nullptr), nullptr);

    // A plain string changes nothing but the label's own text.
    label->setText(std::string("plain"));
    EXPECT_EQ(label->links().size(), 2u);
    EXPECT_EQ(label->attributedText()->string(), "one two three");
    label->setText(attributed(label, "four five"));
    // Both the list and the look must go: character 0 was underlined as part of "one", and the new
    // text must not inherit that.
    EXPECT_TRUE(label->links().empty());
    EXPECT_EQ(label->text(), "four five");
    EXPECT_EQ(label->attributedText()->attribute(kCTUnderlineStyleAttributeName, 0, nullptr), nullptr);

    // A hand-made range past the text is cut to it, without harm.
    label->addLinkToURL(NSURL::URLWithString("http://b.example"), NSMakeRange(5, 100));
    // "four five" has nine characters, so (5, 100) is cut to 5 to 8 and the last character carries
    // the underline.
    EXPECT_NE(label->attributedText()->attribute(kCTUnderlineStyleAttributeName, 8, nullptr), nullptr);
    label->addLinkToURL(NSURL::URLWithString("http://c.example"), NSMakeRange(500, 3));
    // The range at 500 has no character to style, but its link is still listed. The count starts
    // from the empty list left by the new text, not from the two earlier links.
    EXPECT_EQ(label->links().size(), 2u);
}

TEST_F(LinkLabelTest, DetectionFindsTheKindsAsked) {
    // The full stop after "news" is there on purpose: it ends the sentence and must stay out of
    // the link.
    const std::string text = "Call 555-123-4567 or see http://example.com/news.";
    struct Case {
        UIDataDetectorTypes types;
        std::vector<std::string> found;  // the texts of the links, in order
    };
    const Case cases[] = {
        {UIDataDetectorTypeNone, {}},
        {UIDataDetectorTypeLink, {"http://example.com/news"}},
        {UIDataDetectorTypePhoneNumber, {"555-123-4567"}},
        {UIDataDetectorTypeAll, {"555-123-4567", "http://example.com/news"}},
        // A mix of kinds that is not "all" looks for nothing.
        {static_cast<UIDataDetectorTypes>(UIDataDetectorTypePhoneNumber | UIDataDetectorTypeLink), {}},
        {UIDataDetectorTypeAddress, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.types));
        // A fresh label for each case, so links found for one kind cannot be counted for the next.
        // The kinds are set before the text, and the links are read straight after it.
        OFLinkLabel* label = makeLabel(CGRectMake(0, 0, 400, 60));
        label->setDataDetectorTypes(c.types);
        label->setText(attributed(label, text));
        std::vector<std::string> found;
        for (const auto& link : label->links())
            found.push_back(text.substr(link->range().location, link->range().length));
        EXPECT_EQ(found, c.found);
        // Detected links are drawn as links.
        for (const auto& link : label->links())
            EXPECT_NE(label->attributedText()->attribute(kCTUnderlineStyleAttributeName, link->range().location, nullptr),
                      nullptr);
    }
}

// What the detector finds, and what it leaves alone, by its own rules.
TEST_F(LinkLabelTest, DetectorRules) {
    struct Case {
        NSTextCheckingTypes types;
        const char* text;
        std::vector<std::string> found;
    };
    const NSTextCheckingTypes all =
        NSTextCheckingTypeLink | NSTextCheckingTypePhoneNumber | NSTextCheckingTypeAddress | NSTextCheckingTypeDate;
    // The rows pair finds with near misses. A closing bracket is kept only when it has its opening
    // one in the address: "p_(1))." gives "p_(1)". A mail address counts as a link, a bare
    // "example.com" does not. Seven digits without separators are no phone number, nor are dates
    // or decimals. A street needs a town after it, so "1600 Amphitheatre Pkwy" is passed over.
    // 2026-02-30 is no real day. With all kinds asked, the findings come in the order of the text.
    const Case cases[] = {
        {NSTextCheckingTypeLink, "see www.example.org/a?b=1), then (https://x.example/p_(1)).",
         {"www.example.org/a?b=1", "https://x.example/p_(1)"}},
        {NSTextCheckingTypeLink, "mail ann.lee@example.co.uk!", {"ann.lee@example.co.uk"}},
        {NSTextCheckingTypeLink, "not www. or http:// or a@b or example.com", {}},
        {NSTextCheckingTypePhoneNumber, "+44 20 7946 0958, (555) 123-4567 and 555.123.4567",
         {"+44 20 7946 0958", "(555) 123-4567", "555.123.4567"}},
        {NSTextCheckingTypePhoneNumber, "scored 1234567 on 2026-12-31, 31.12.2026, cost 123456.78, pi 3.14159265", {}},
        {NSTextCheckingTypeAddress, "Meet at 221B Baker Street, London or 1600 Amphitheatre Pkwy, no: 12 Main St., Springfield, IL 62701-1234.",
         {"221B Baker Street, London", "12 Main St., Springfield, IL 62701-1234"}},
        {NSTextCheckingTypeDate, "On 2026-12-31T23:30+02:00, December 5, 2026, 5 Dec 2026 and 2026-02-30.",
         {"2026-12-31T23:30+02:00", "December 5, 2026", "5 Dec 2026"}},
        {all, "Party 2026-12-31 at 10 Downing Street, London; call +44 20 7946 0958 or www.example.org",
         {"2026-12-31", "10 Downing Street, London", "+44 20 7946 0958", "www.example.org"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NSDataDetector* d = NSDataDetector::dataDetectorWithTypes(c.types, nullptr);
        ASSERT_NE(d, nullptr);
        std::vector<std::string> found;
        const std::string text = c.text;
        for (const auto& r : d->matchesInString(text, NSMakeRange(0, text.size())))
            found.push_back(text.substr(r->range().location, r->range().length));
        EXPECT_EQ(found, c.found);
    }
    NSError* error = nullptr;
    // Asking for no kind at all gives no detector and fills in the error. The calls above pass a
    // null error, so reporting it is optional.
    EXPECT_EQ(NSDataDetector::dataDetectorWithTypes(0, &error), nullptr);
    EXPECT_NE(error, nullptr);

    // What the findings stand for.
    NSDataDetector* d = NSDataDetector::dataDetectorWithTypes(all, nullptr);
    // The string has 72 characters and the range asks for 200, so this also checks that a range
    // past the end is cut.
    auto r = d->matchesInString(std::string("www.example.org 2026-12-31T23:30+02:00 12 Main St, Springfield, IL 62701"),
                                NSMakeRange(0, 200));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0]->URL()->absoluteString(), "http://www.example.org");
    // 23:30 at two hours ahead of UTC is 21:30 UTC, the form in which the date describes itself;
    // the zone is kept apart, as written.
    EXPECT_EQ(r[1]->date()->description(), "2026-12-31 21:30:00 +0000");
    EXPECT_EQ(r[1]->timeZone(), "+02:00");
    EXPECT_EQ(r[2]->addressComponents()->stringForKey(NSTextCheckingCityKey), "Springfield");
    EXPECT_EQ(r[2]->addressComponents()->stringForKey(NSTextCheckingStateKey), "IL");
    EXPECT_EQ(r[2]->addressComponents()->stringForKey(NSTextCheckingZIPKey), "62701");
}

TEST_F(LinkLabelTest, CharactersAndLinksUnderPoints) {
    OFLinkLabel* label = makeLabel(CGRectMake(0, 0, 300, 80));
    label->setText(attributed(label, "ab link cd"));
    label->addLinkToURL(NSURL::URLWithString("http://example.com"), NSMakeRange(3, 4));
    // A round trip over all ten characters, spaces included: the label's answer for a middle point
    // must be the index that point was made from.
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(label->characterIndexAtPoint(middleOfCharacter(label, i)), i) << i;
    // The character just after the link still selects it; the one before does not.
    EXPECT_EQ(label->linkAtPoint(middleOfCharacter(label, 7)), label->links()[0].get());
    EXPECT_EQ(label->linkAtPoint(middleOfCharacter(label, 2)), nullptr);
    EXPECT_EQ(label->linkAtCharacterIndex(3), label->links()[0].get());
    EXPECT_EQ(label->linkAtCharacterIndex(8), nullptr);
    // Right of the text: the end of the line; below the last line or outside the label: none.
    EXPECT_EQ(label->characterIndexAtPoint(CGPointMake(290, 5)), 10u);
    // The label is 80 high, so this point is inside it but below its single line, while the two
    // after it lie outside the bounds.
    EXPECT_EQ(label->characterIndexAtPoint(CGPointMake(5, 70)), NSNotFound);
    EXPECT_EQ(label->characterIndexAtPoint(CGPointMake(-1, 5)), NSNotFound);
    EXPECT_EQ(label->characterIndexAtPoint(CGPointMake(5, 81)), NSNotFound);

    // Wrapped lines: the second line's first character.
    OFLinkLabel* narrow = makeLabel(CGRectMake(0, 0, 60, 80));
    narrow->setText(attributed(narrow, "alpha beta"));
    // The line height comes from the font in the attributed text, the one laid out. One and a half
    // lines down is the middle of the second line, where "beta" begins at index 6.
    const float line = NSCast<ZFont>(narrow->attributedText()->attribute(kCTFontAttributeName, 0, nullptr))->leading();
    EXPECT_EQ(narrow->characterIndexAtPoint(CGPointMake(2, line * 1.5f)), 6u);
}

TEST_F(LinkLabelTest, SizeThatFitsIsTheCeilingOfTheLaidOutText) {
    OFLinkLabel* label = makeLabel(CGRectMake(0, 0, 300, 20));
    ZMutableAttributedString* text = attributed(label, "Short line");
    label->setText(text);
    std::vector<TextLine> lines;
    // Laid out at the width offered below but without a height limit, this is the size before
    // rounding.
    const CGSize exact = FLLayoutTextLines(text->units(), text->attributes(), 300, kTextUnbounded, 0,
                                           UILineBreakModeWordWrap, UITextAlignmentLeft, lines);
    ASSERT_EQ(lines.size(), 1u);
    const CGSize want = CGSizeMake(std::ceil(exact.width), std::ceil(exact.height));
    // Only the width matters: a height of 1, too small for the line, and one of 1000 must give the
    // same answer.
    for (float offered : {1.0f, 20.0f, 1000.0f}) EXPECT_EQ(label->sizeThatFits(CGSizeMake(300, offered)), want);
    // Without attributed text: the platform label's answer.
    OFLinkLabel* plain = makeLabel(CGRectMake(0, 0, 300, 20));
    plain->setText(std::string("Short line"));
    // The qualified call goes round OFLinkLabel's override, so the two sides really are the link
    // label's answer and the base class's.
    EXPECT_EQ(plain->sizeThatFits(CGSizeMake(300, 20)), plain->UILabel::sizeThatFits(CGSizeMake(300, 20)));
}

// The shadow is the text again in the shadow colour, drawn first, offset.
TEST_F(LinkLabelTest, ShadowAsDrawn) {
    auto render = [&](UIColor* shadow, CGSize offset) {
        OFLinkLabel* label = makeLabel(CGRectMake(0, 0, 120, 30));
        label->setText(attributed(label, "Shadow"));
        label->setShadowOffset(offset);
        label->setShadowColor(shadow);  // after the text: the shadow follows
        auto r = std::make_unique<ViewRendering>(120, 30);
        r->draw(label);
        return r;
    };
    // Three pictures of the same text at the same offset: no shadow as the reference, a clear one,
    // and a red one to compare with it.
    const auto plain = render(nullptr, CGSizeMake(1, 1));
    const auto clear = render(UIColor::clearColor(), CGSizeMake(1, 1));
    const auto red = render(UIColor::redColor(), CGSizeMake(1, 1));
    int inked = 0, shadowed = 0, stray = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x) {
            const RenderedPixel p = plain->at(x, y), c = clear->at(x, y), s = red->at(x, y);
            EXPECT_EQ(p.a, c.a);  // the clear colour draws nothing
            inked += p.a > 200;
            // Where the text is not, the shadow shows exactly where the text
            // is one point up and left.
            if (p.a == 0) {
                // Alpha above 200 counts as solid ink and 0 as empty. Soft edge pixels in between
                // are left out of both counts, since their shadow is too faint to judge. If (10,
                // 10) is empty and (9, 9) solid, (10, 10) must be red in the third picture.
                const bool expected = plain->at(x - 1, y - 1).a > 200;
                const bool isRed = s.a > 200 && s.r > 200 && s.g < 40;
                shadowed += expected && isRed;
                // Counts ink where neither the text nor its shifted copy has any, as a wrong
                // offset or a blurred shadow would leave.
                stray += plain->at(x - 1, y - 1).a == 0 && s.a > 40;
            }
        }
    // The two lower bounds keep an empty picture from passing, for without ink there would be
    // nothing stray either.
    EXPECT_GT(inked, 40);
    EXPECT_GT(shadowed, 20);
    EXPECT_EQ(stray, 0);
}

}  // namespace
