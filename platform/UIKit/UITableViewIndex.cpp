/*
 * Draws the index titles in equal bands down a column and turns touches into picks reported to the
 * table. Drawing and hit testing share rectForIndex, so a finger lands on the title it sees. A
 * touch start resets the last pick, and moves then report a title only when it differs from that
 * pick.
 */
#include "UIKit/UITableViewIndex.h"

#include <algorithm>
#include <cmath>

#include "CoreGraphics/CGBitmapContext.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIStringDrawing.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITouchSet.h"

NS_IMPLEMENT_CLASS(UITableViewIndex, UIView)

namespace {
constexpr float kInset = 6;
}

bool UITableViewIndex::initWithFrame(CGRect frame) {
    if (!UIView::initWithFrame(frame)) return false;
    setOpaque(false);
    return true;
}

void UITableViewIndex::setTitles(const std::vector<std::string>& titles) {
    // Equal titles return early and cost no redraw.
    if (titles == titles_) return;
    titles_ = titles;
    setNeedsDisplay();
}

CGRect UITableViewIndex::rectForIndex(long index) const {
    const CGRect b = bounds();
    // Counting at least one title keeps the division below from dividing by zero.
    const float n = static_cast<float>(std::max<size_t>(titles_.size(), 1));
    // With a height of 212 and 10 titles, a band is (212 - 12) / 10 = 20 high, so index 3 starts
    // at 6 + 60 = 66.
    const float band = std::max(0.0f, b.size.height - 2 * kInset) / n;
    return CGRectMake(0, kInset + band * static_cast<float>(index), b.size.width, band);
}

long UITableViewIndex::indexAtPoint(CGPoint p) const {
    if (titles_.empty()) return -1;
    const CGRect first = rectForIndex(0);
    // A column no taller than its two insets has bands of zero height, which must not reach the
    // division.
    if (!(first.size.height > 0)) return 0;
    // With bands of 20, y = 70 gives floor(64 / 20) = 3; y = 2 gives -1, which the clamp turns
    // into 0.
    const long i = static_cast<long>(std::floor((p.y - first.origin.y) / first.size.height));
    return std::clamp<long>(i, 0, static_cast<long>(titles_.size()) - 1);
}

void UITableViewIndex::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c || titles_.empty()) return;
    if (touched_) {
        // The bundle's pill behind the column, or a plain shade without it.
        if (UIImage* art = UIImage::imageNamed("UITableIndexBackground.png")) {
            art->stretchableImageWithLeftCapWidth(14, 15)->drawInRect(bounds());
        } else {
            CGContextSetRGBFillColor(c, 0, 0, 0, 0.25f);
            CGContextFillRect(c, bounds());
        }
    }
    // The size follows the band, less one point, within 6 to 12: a band of 9 gives 8, a band of 20
    // gives 12.
    UIFont* font = UIFont::boldSystemFontOfSize(std::min(12.0f, std::max(6.0f, rectForIndex(0).size.height - 1)));
    CGContextSetRGBFillColor(c, 0.33f, 0.36f, 0.42f, 1);
    for (size_t i = 0; i < titles_.size(); ++i) {
        const CGRect r = rectForIndex(static_cast<long>(i));
        const CGSize s = sizeWithFont(titles_[i], font);
        drawAtPoint(titles_[i], CGPointMake(r.origin.x + (r.size.width - s.width) / 2, r.origin.y + (r.size.height - s.height) / 2), font);
    }
}

void UITableViewIndex::pick(UITouchSet* touches) {
    UITouch* t = touches ? touches->anyObject() : nullptr;
    if (!t || !table_) return;
    const long i = indexAtPoint(t->locationInView(this));
    if (i < 0 || i == last_) return;
    // Stored before the table is told, so the pick is already recorded while the table responds.
    last_ = i;
    table_->indexTitleSelected(i);
}

void UITableViewIndex::touchesBegan(UITouchSet* touches, UIEvent*) {
    // Holds the view until the method returns, even if the table lets go of it during the pick.
    Ref<UITableViewIndex> keep(this);
    touched_ = true;
    // Lets a new touch pick the same title as the touch before.
    last_ = -1;
    setNeedsDisplay();
    pick(touches);
}

void UITableViewIndex::touchesMoved(UITouchSet* touches, UIEvent*) {
    Ref<UITableViewIndex> keep(this);
    pick(touches);
}

void UITableViewIndex::touchesEnded(UITouchSet*, UIEvent*) {
    touched_ = false;
    setNeedsDisplay();
}

void UITableViewIndex::touchesCancelled(UITouchSet*, UIEvent*) {
    touched_ = false;
    setNeedsDisplay();
}
