#pragma once
// The trailing cell of a paged list: how many rows are shown of how many,
// and a tap loads the next page. Its activity indicator has tag 1, its main
// label tag 2 and its detail label tag 3.
#include "Foundation/Ref.h"
#include "OFPaginatedSeriesHeader.h"
#include "OFTableCellHelper.h"
#include "UIKit/UIImageView.h"

class OFTableSequenceControllerLoadMoreCell : public OFTableCellHelper {
    NS_CLASS(OFTableSequenceControllerLoadMoreCell, OFTableCellHelper)

    static constexpr float kLoadingLabelHeight = 26;
    static constexpr float kIdleLabelHeight = 15;

    bool initOFTableCellHelper(const std::string& reuseIdentifier) override;
    ~OFTableSequenceControllerLoadMoreCell() override;

    // The resource is the section description; its page's header counts.
    void onResourceChanged(NSObject* resource) override;
    void setIsLoading(bool loading);
    bool isLoading() const { return mIsLoading; }

    OFPaginatedSeriesHeader* lastLoadedPageHeader() const { return mLastLoadedPageHeader; }
    void setLastLoadedPageHeader(OFPaginatedSeriesHeader* header) { mLastLoadedPageHeader = header; }
    UIImageView* backgroundImageView() const { return mBackgroundImageView; }
    void setBackgroundImageView(UIImageView* view) { mBackgroundImageView = view; }

private:
    // Without a layout the cell makes the three views it needs.
    void ensureViews();

    Ref<OFPaginatedSeriesHeader> mLastLoadedPageHeader;
    Ref<UIImageView> mBackgroundImageView;
    bool mIsLoading = false;
};
