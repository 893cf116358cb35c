/*
 * Lays out a row of numbered labels in a paging scroller and turns the scroll offset into a page
 * number. initWithFrame fixes the page count, builds the labels and makes this view the scroller's
 * delegate. From then on scrollViewDidScroll updates currentPage_.
 */
#include "OFPageSelectionView.h"

#include <cmath>

#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"

NS_IMPLEMENT_CLASS(OFPageSelectionView, UIView)

namespace {
// A page count from server data must not make a strip of millions of labels.
constexpr int kMaxPages = 1000;
}  // namespace

bool OFPageSelectionView::initWithFrame(CGRect frame, int maxPages) {
    if (!UIView::initWithFrame(frame)) return false;
    // Limits the count to 0 to 1000: -3 becomes 0 and 5000 becomes 1000. With 0 the strip has no
    // labels and no content width.
    maxPages_ = std::max(0, std::min(maxPages, kMaxPages));
    const float h = frame.size.height;
    pageScroller_ = NSMakeAutoreleased<UIScrollView>(
        [&](UIScrollView* s) { return s->initWithFrame(CGRectMake(0, 0, frame.size.width, h)); });
    pageScroller_->setPagingEnabled(true);
    pageScroller_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    pageScroller_->setContentSize(CGSizeMake(kPageWidth * static_cast<float>(maxPages_), h));
    pageScroller_->setShowsHorizontalScrollIndicator(false);
    pageScroller_->setShowsVerticalScrollIndicator(false);
    pageScroller_->setScrollsToTop(false);
    pageScroller_->setDelegate(this);
    // Pages count from 1 but positions from 0, so page 3 starts at x = 60.
    for (int n = 1; n <= maxPages_; ++n) {
        auto* label = NSMakeAutoreleased<UILabel>(
            [&](UILabel* l) { return l->initWithFrame(CGRectMake(kPageWidth * static_cast<float>(n - 1), 0, kPageWidth, h)); });
        label->setBackgroundColor(UIColor::clearColor());
        label->setOpaque(false);
        label->setFont(UIFont::boldSystemFontOfSize(10));
        label->setTextAlignment(UITextAlignmentCenter);
        label->setText(std::to_string(n));
        pageScroller_->addSubview(label);
    }
    addSubview(pageScroller_.get());
    return true;
}

OFPageSelectionView::~OFPageSelectionView() {
    // The scroller may outlive this view if something else retains it, and must not call a
    // destroyed delegate.
    if (pageScroller_) pageScroller_->setDelegate(nullptr);
}

void OFPageSelectionView::scrollViewDidScroll(UIScrollView* scrollView) {
    const float width = scrollView->bounds().size.width;
    // A scroller without width has no pages to measure, and the division below needs a positive
    // width.
    if (width <= 0) return;
    // The page index from 0 at the nearest page; the strip counts pages from 1.
    const int index = static_cast<int>(std::floor((scrollView->contentOffset().x - width / 2) / width)) + 1;
    // With a width of 30, offset 44 gives index 1 and page 2; offset 45, the halfway point, gives
    // index 2 and page 3.
    const int page = index + 1;
    if (page != iDontGetItYet_) {
        currentPage_ = page;
        iDontGetItYet_ = -1;
    }
}

void OFPageSelectionView::scrollViewDidEndDecelerating(UIScrollView*) { iDontGetItYet_ = -1; }
