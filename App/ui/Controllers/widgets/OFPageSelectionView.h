/*
 * Shows numbered pages in a scroller that the view owns and serves as delegate, so the scroll
 * callbacks keep the current page in step with the offset.
 */
#pragma once
// A paging strip of page numbers, 30 points per page, that follows the
// page scrolled to.
#include "Foundation/Ref.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIView.h"

class OFPageSelectionView : public UIView, public UIScrollViewDelegate {
    NS_CLASS(OFPageSelectionView, UIView)

    static constexpr float kPageWidth = 30;

    // The count is held within 0 to 1000 and is fixed from here on.
    bool initWithFrame(CGRect frame, int maxPages);
    using UIView::initWithFrame;
    ~OFPageSelectionView() override;

    UIScrollView* pageScroller() const { return pageScroller_.get(); }
    // From 1.
    int currentPage() const { return currentPage_; }
    int maxPages() const { return maxPages_; }

    void scrollViewDidScroll(UIScrollView* scrollView) override;
    void scrollViewDidEndDecelerating(UIScrollView* scrollView) override;

private:
    Ref<UIScrollView> pageScroller_;
    int iDontGetItYet_ = -1;
    // Starts at 1 even for an empty strip, and changes only in scrollViewDidScroll.
    int currentPage_ = 1;
    int maxPages_ = 0;
};
