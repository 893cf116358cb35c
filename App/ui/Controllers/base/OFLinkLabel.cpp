/*
 * Lays out, draws and hit-tests attributed text whose links can be touched. Text comes in through
 * setText or setAttributedText, which keep a copy, rebuild the shadow copy and mark the cached
 * layout as stale when the text differs. Links are added afterwards, as setText clears them, and
 * paint their look through the same path. Drawing and hit-testing both take line breaking and
 * alignment from the paragraph style at the first character. A touch goes from point to character
 * index to link, and then to the delegate call for the link's type.
 */
#include "OFLinkLabel.h"

#include <algorithm>
#include <cmath>

#include "CTParagraphStyle.h"
#include "CustomFontStringDrawing.h"
#include "Foundation/NSDataDetector.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"
#include "ZFont.h"

NS_IMPLEMENT_CLASS(OFLinkLabel, UILabel)

bool OFLinkLabel::initWithFrame(CGRect frame) {
    if (!UILabel::initWithFrame(frame)) return false;
    dataDetectorTypes_ = UIDataDetectorTypeNone;
    links_.clear();
    // Links added while these attributes are null or empty can still be touched but look like the
    // text around them.
    linkAttributes_ = NSDictionary::dictionaryWithEntries({
        {kCTForegroundColorAttributeName, UIColor::blueColor()},
        {kCTUnderlineStyleAttributeName, NSNumber::numberWithBool(true)},
    });
    return true;
}

// Gathers the label's look into one dictionary, which the markup parser uses as its base
// attributes. A null label gives an empty dictionary, and a label without a font, or with one
// ZFont returns nothing for, gives no font entry.
NSDictionary* OFLinkLabel::NSAttributedStringAttributesFromLabel(UILabel* label) {
    NSMutableDictionary* attributes = NSMutableDictionary::dictionary();
    if (!label) return attributes;
    if (UIFont* font = label->font())
        if (ZFont* zfont = ZFont::fontWithUIFont(font)) attributes->setObject(zfont, kCTFontAttributeName);
    attributes->setObject(label->textColor(), kCTForegroundColorAttributeName);
    CTTextAlignment alignment;
    switch (label->textAlignment()) {
    case UITextAlignmentLeft: alignment = kCTLeftTextAlignment; break;
    case UITextAlignmentCenter: alignment = kCTCenterTextAlignment; break;
    case UITextAlignmentRight: alignment = kCTRightTextAlignment; break;
    default: alignment = kCTNaturalTextAlignment; break;
    }
    CTLineBreakMode mode;
    switch (label->lineBreakMode()) {
    case UILineBreakModeWordWrap: mode = kCTLineBreakByWordWrapping; break;
    case UILineBreakModeCharacterWrap: mode = kCTLineBreakByCharWrapping; break;
    case UILineBreakModeClip: mode = kCTLineBreakByClipping; break;
    case UILineBreakModeHeadTruncation: mode = kCTLineBreakByTruncatingHead; break;
    case UILineBreakModeTailTruncation: mode = kCTLineBreakByTruncatingTail; break;
    case UILineBreakModeMiddleTruncation: mode = kCTLineBreakByTruncatingMiddle; break;
    default: mode = kCTLineBreakByWordWrapping; break;
    }
    // Alignment and line breaking travel together in this style; layoutAlignment and
    // layoutLineBreakMode read them back from the finished text.
    attributes->setObject(CTParagraphStyle::styleWithAlignment(alignment, mode), kCTParagraphStyleAttributeName);
    return NSDictionary::dictionaryWithDictionary(attributes);
}

void OFLinkLabel::setShadowColor(UIColor* color) {
    shadowColor_ = color;
    // The shadow copy follows the colour, whichever was set first.
    rebuildShadowText();
    setNeedsDisplay();
}

// The offset is applied while drawing and is not part of the shadow copy, so a redraw is enough.
void OFLinkLabel::setShadowOffset(CGSize offset) {
    shadowOffset_ = offset;
    setNeedsDisplay();
}

// Starts again from attributedText_ each time, so an earlier shadow colour cannot linger. Without
// a colour the result is an ordinary copy, which drawTextInRect leaves undrawn.
void OFLinkLabel::rebuildShadowText() {
    if (!attributedText_) {
        attributedShadowText_ = nullptr;
        return;
    }
    attributedShadowText_ = Ref<ZMutableAttributedString>::adopt(
        static_cast<ZMutableAttributedString*>(attributedText_->mutableCopy()));
    // The colour covers the whole length so that link colours do not show in the shadow.
    if (shadowColor_ && attributedShadowText_->length() > 0)
        attributedShadowText_->addAttribute(kCTForegroundColorAttributeName, shadowColor_,
                                            NSMakeRange(0, attributedShadowText_->length()));
}

void OFLinkLabel::setAttributedText(ZAttributedString* text) {
    // Compared before attributedText_ is replaced. An equal text keeps the cached lines, and two
    // nulls count as equal.
    const bool same = text == attributedText_.get() || (text && attributedText_ && text->isEqual(attributedText_));
    if (!same) needsFramesetter_ = true;
    // With a copy, a mutable string passed in can change later without the label's text drifting
    // away from its cached layout.
    attributedText_ = text ? Ref<ZAttributedString>::adopt(static_cast<ZAttributedString*>(text->copy())) : nullptr;
    rebuildShadowText();
    setNeedsDisplay();
}

void OFLinkLabel::setText(ZAttributedString* text) {
    if (!text) {
        UILabel::setText("");
        return;
    }
    UILabel::setText(text->string());
    // Has to come before the links, because addLinkWithTextCheckingResult paints onto
    // attributedText_ and cuts ranges to its length.
    setAttributedText(text);
    // The old ranges refer to the old characters, so they must go before new links are looked for.
    links_.clear();
    if (dataDetectorTypes_ != UIDataDetectorTypeNone) {
        const std::vector<Ref<NSTextCheckingResult>> found =
            detectedLinksInString(text->string(), NSMakeRange(0, text->length()), nullptr);
        // Each link with a look to paint copies the whole text again, so the cost grows with the
        // number of links times the length.
        for (const auto& link : found) addLinkWithTextCheckingResult(link);
    }
}

// One mode serves the whole text. The length test is needed because an empty text has no character
// 0 to ask; without a style the text wraps by words.
UILineBreakMode OFLinkLabel::layoutLineBreakMode() const {
    if (attributedText_ && attributedText_->length() > 0)
        if (auto* style = NSCast<CTParagraphStyle>(
                attributedText_->attribute(kCTParagraphStyleAttributeName, 0, nullptr)))
            return style->layoutLineBreakMode();
    return UILineBreakModeWordWrap;
}

// Reads the same style as layoutLineBreakMode, with left as the fallback.
UITextAlignment OFLinkLabel::layoutAlignment() const {
    if (attributedText_ && attributedText_->length() > 0)
        if (auto* style = NSCast<CTParagraphStyle>(
                attributedText_->attribute(kCTParagraphStyleAttributeName, 0, nullptr)))
            return style->layoutAlignment();
    return UITextAlignmentLeft;
}

CGSize OFLinkLabel::sizeThatFits(CGSize size) const {
    if (!attributedText_) return UILabel::sizeThatFits(size);
    const float width = size.width > 0 ? size.width : kTextUnbounded;
    std::vector<TextLine> lines;
    const CGSize fit = FLLayoutTextLines(attributedText_->units(), attributedText_->attributes(), width,
                                         kTextUnbounded, 0, layoutLineBreakMode(), UITextAlignmentLeft, lines);
    return CGSizeMake(std::ceil(fit.width), std::ceil(fit.height));
}

// Needs attributedText_ to be set, which characterIndexAtPoint checks beforehand. The reference
// returned is to the cached list, so a later call with another rectangle or a changed text
// overwrites what it shows.
const std::vector<TextLine>& OFLinkLabel::linesInRect(CGRect rect, CGSize* size) const {
    if (needsFramesetter_ || !(rect == linesRect_)) {
        linesSize_ = FLLayoutTextLines(attributedText_->units(), attributedText_->attributes(), rect.size.width,
                                       rect.size.height, 0, layoutLineBreakMode(), layoutAlignment(), lines_);
        linesRect_ = rect;
        needsFramesetter_ = false;
    }
    if (size) *size = linesSize_;
    return lines_;
}

size_t OFLinkLabel::characterIndexAtPoint(CGPoint p) const {
    const CGRect b = bounds();
    // The right and bottom edges lie outside: with origin 0 and width 100, x = 100 misses.
    if (!(p.x >= b.origin.x && p.y >= b.origin.y && p.x < b.origin.x + b.size.width &&
          p.y < b.origin.y + b.size.height))
        return NSNotFound;
    if (!attributedText_) return NSNotFound;
    CGSize size;
    const std::vector<TextLine>& lines = linesInRect(b, &size);
    const float x = p.x - b.origin.x, y = p.y - b.origin.y;
    for (const TextLine& line : lines) {
        if (y < line.top || y >= line.top + line.height) continue;
        // Right of the text the answer is the index after the line, which linkAtCharacterIndex
        // still counts to a link ending there.
        if (line.starts.empty() || x >= line.right) return line.end;
        // Finds the last left edge not beyond x. With edges 0, 10, 20 and x = 14 the walk stops at
        // k = 1; a point left of the first edge stays at k = 0.
        size_t k = 0;
        while (k + 1 < line.lefts.size() && x >= line.lefts[k + 1]) ++k;
        return line.starts[k];
    }
    return NSNotFound;
}

// The end counts too: a range at 3 with length 4 answers to 3 up to and including 7. Where two
// links meet, the one added first wins.
NSTextCheckingResult* OFLinkLabel::linkAtCharacterIndex(size_t index) const {
    // NSNotFound is a very large number, which a link with an oversized range could otherwise
    // match.
    if (index == NSNotFound) return nullptr;
    for (const auto& link : links_) {
        const NSRange r = link->range();
        if (r.location <= index && NSMaxRange(r) >= index) return link.get();
    }
    return nullptr;
}

// This and the four methods below only wrap their data in a checking result; touchesBegan later
// picks the delegate call by its type.
void OFLinkLabel::addLinkToDate(NSDate* date, const std::string& timeZone, NSTimeInterval duration, NSRange range) {
    addLinkWithTextCheckingResult(NSTextCheckingResult::dateCheckingResultWithRange(range, date, timeZone, duration));
}

void OFLinkLabel::addLinkToDate(NSDate* date, NSRange range) {
    addLinkWithTextCheckingResult(NSTextCheckingResult::dateCheckingResultWithRange(range, date));
}

void OFLinkLabel::addLinkToPhoneNumber(const std::string& phoneNumber, NSRange range) {
    addLinkWithTextCheckingResult(NSTextCheckingResult::phoneNumberCheckingResultWithRange(range, phoneNumber));
}

void OFLinkLabel::addLinkToAddress(NSDictionary* addressComponents, NSRange range) {
    addLinkWithTextCheckingResult(NSTextCheckingResult::addressCheckingResultWithRange(range, addressComponents));
}

void OFLinkLabel::addLinkToURL(NSURL* url, NSRange range) {
    addLinkWithTextCheckingResult(NSTextCheckingResult::linkCheckingResultWithRange(range, url));
}

// The result is kept with its range as given, even when there is no text or look to paint; only
// the painted part is cut.
void OFLinkLabel::addLinkWithTextCheckingResult(NSTextCheckingResult* result) {
    if (!result) return;
    links_.emplace_back(result);
    if (!linkAttributes_ || linkAttributes_->empty() || !attributedText_) return;
    // A range reaching past the text gives the look to the part inside it.
    const size_t length = attributedText_->length();
    // With 10 units of text, a range at 8 of length 5 paints 8 up to 10, while a range at 12
    // becomes empty and paints nothing.
    const size_t from = std::min(result->range().location, length);
    const size_t to = std::min(NSMaxRange(result->range()), length);
    if (to <= from) return;
    // The look goes onto a mutable copy, and handing that to setAttributedText refreshes the
    // shadow copy and the layout flag as well.
    Ref<ZMutableAttributedString> copy =
        Ref<ZMutableAttributedString>::adopt(static_cast<ZMutableAttributedString*>(attributedText_->mutableCopy()));
    copy->addAttributes(linkAttributes_, NSMakeRange(from, to - from));
    setAttributedText(copy);
}

std::vector<Ref<NSTextCheckingResult>> OFLinkLabel::detectedLinksInString(const std::string& text, NSRange range,
                                                                          NSError** error) const {
    NSTextCheckingTypes types = 0;
    // The setting is compared as a whole, not bit by bit: phone number with link is 1 | 2 = 3,
    // which matches no case and leaves types at 0.
    switch (dataDetectorTypes_) {
    case UIDataDetectorTypeAll:
        types = NSTextCheckingTypeDate | NSTextCheckingTypeAddress | NSTextCheckingTypeLink |
                NSTextCheckingTypePhoneNumber;
        break;
    case UIDataDetectorTypePhoneNumber: types = NSTextCheckingTypePhoneNumber; break;
    case UIDataDetectorTypeLink: types = NSTextCheckingTypeLink; break;
    case UIDataDetectorTypeAddress: types = NSTextCheckingTypeAddress; break;
    case UIDataDetectorTypeCalendarEvent: types = NSTextCheckingTypeDate; break;
    default: types = 0; break;
    }
    NSDataDetector* detector = NSDataDetector::dataDetectorWithTypes(types, error);
    if (!detector) return {};
    return detector->matchesInString(text, range);
}

// Only links count as inside, so a touch on the ordinary text between them also goes to the views
// behind.
bool OFLinkLabel::pointInside(CGPoint p, UIEvent*) const { return linkAtPoint(p) != nullptr; }

UIView* OFLinkLabel::hitTest(CGPoint p, UIEvent* event) {
    // The cheap tests come first, as pointInside may have to lay out the text.
    if (isHidden() || !isUserInteractionEnabled() || alpha() < 0.01f || !pointInside(p, event)) return nullptr;
    return this;
}

void OFLinkLabel::touchesBegan(UITouchSet* touches, UIEvent*) {
    UITouch* touch = touches ? touches->anyObject() : nullptr;
    if (!touch) return;
    NSTextCheckingResult* link = linkAtPoint(touch->locationInView(this));
    if (!link || !delegate_) return;
    // The delegate may let go of the label or set a new text, which clears links_, while its
    // method is running. These two references keep the label and the link alive until it returns.
    Ref<OFLinkLabel> keep(this);
    Ref<NSTextCheckingResult> hold(link);
    using D = OFLinkLabelDelegate;
    switch (link->resultType()) {
    case NSTextCheckingTypeDate:
        // The long form needs both a time zone in the link and a delegate that answers to it.
        // Otherwise the short form is tried, so a delegate with only that one still hears of the
        // link.
        if (!link->timeZone().empty() && delegate_->respondsTo(D::kDidSelectLinkWithDateTimeZoneDuration))
            delegate_->attributedLabelDidSelectLinkWithDate(this, link->date(), link->timeZone(), link->duration());
        else if (delegate_->respondsTo(D::kDidSelectLinkWithDate))
            delegate_->attributedLabelDidSelectLinkWithDate(this, link->date());
        break;
    case NSTextCheckingTypeAddress:
        if (delegate_->respondsTo(D::kDidSelectLinkWithAddress))
            delegate_->attributedLabelDidSelectLinkWithAddress(this, link->addressComponents());
        break;
    case NSTextCheckingTypeLink:
        if (delegate_->respondsTo(D::kDidSelectLinkWithURL)) delegate_->attributedLabelDidSelectLinkWithURL(this, link->URL());
        break;
    case NSTextCheckingTypePhoneNumber:
        if (delegate_->respondsTo(D::kDidSelectLinkWithPhoneNumber))
            delegate_->attributedLabelDidSelectLinkWithPhoneNumber(this, link->phoneNumber());
        break;
    }
}

void OFLinkLabel::drawTextInRect(CGRect rect) {
    if (!attributedText_) {
        UILabel::drawTextInRect(rect);
        return;
    }
    const UILineBreakMode mode = layoutLineBreakMode();
    const UITextAlignment alignment = layoutAlignment();
    // The shadow is drawn first so that the text lies over it.
    if (shadowColor_ && !shadowColor_->isEqual(UIColor::clearColor()) && attributedShadowText_) {
        CGRect shadowRect = rect;
        shadowRect.origin.x += shadowOffset_.width;
        shadowRect.origin.y += shadowOffset_.height;
        attributedShadowText_->drawInRect(shadowRect, mode, alignment, 0);
    }
    // Hit-testing lays out in bounds(), so touches agree with the drawing when rect is the whole
    // bounds.
    attributedText_->drawInRect(rect, mode, alignment, 0);
}
