#pragma once
// One announcement: a forum thread screen whose header shows the
// announcement itself (title, body, the buy link to a linked game and the
// discussion bar) over its discussion. The bar's segments reply (unless the
// thread is locked) and close the dashboard (when opened from a link).
// Without user-generated content only the announcement shows.
#include <string>

#include "Foundation/Ref.h"
#include "OFForumThreadViewController.h"

class OFAnnouncement;
class UIButton;
class UILabel;
class UIView;

class OFAnnouncementDetailController : public OFForumThreadViewController {
    NS_CLASS(OFAnnouncementDetailController, OFForumThreadViewController)

    static constexpr float kMinimumDetailHeight = 124;
    static constexpr const char* kBuyPlacement = "announcementDetailBuy";

    static OFAnnouncementDetailController* announcementDetail(OFAnnouncement* announcement);

    // The announcement from the parameters, titled "announcement_title", with the close segment.
    void customLoader(NSObject* params);
    bool showCloseButton() const { return mShowCloseButton; }
    void setShowCloseButton(bool show) { mShowCloseButton = show; }
    NSObject* firstPost() const { return mFirstPost; }

    UILabel* titleLabel() const { return mTitleLabel; }
    UILabel* bodyLabel() const { return mBodyLabel; }
    UIView* bodyWrapperView() const { return mBodyWrapperView; }
    UIView* detailWrapperView() const { return mDetailWrapperView; }
    UIView* headerToolbarView() const { return mHeaderToolbarView; }
    UILabel* discussionLabel() const { return mDiscussionLabel; }
    UIButton* buyButton() const { return mBuyButton; }

    std::string getTableHeaderViewName() override { return "AnnouncementDetailHeader"; }
    void onTableHeaderCreated(UIViewController* header) override;
    bool usesHeaderResource() override { return true; }
    void onHeaderResourceDownloaded(NSObject* resource) override { mFirstPost = resource; }
    void onSectionsCreated(NSMutableArray* sections) override;
    void doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) override;
    std::string getLeadingCellControllerNameForSection(OFTableSectionDescription*) override { return ""; }
    std::string getNoDataFoundMessage() override;
    void viewWillAppear(bool animated) override;

    void segmentTapped(NSObject* sender);
    void pressedBuy();

private:
    Ref<NSObject> mFirstPost;
    bool mShowCloseButton = false;
    Ref<UILabel> mTitleLabel;
    Ref<UILabel> mBodyLabel;
    Ref<UIView> mBodyWrapperView;
    Ref<UIView> mDetailWrapperView;
    Ref<UIView> mHeaderToolbarView;
    Ref<UILabel> mDiscussionLabel;
    Ref<UIButton> mBuyButton;
};
