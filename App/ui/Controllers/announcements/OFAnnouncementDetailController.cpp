/*
 * Loads the posts of one announcement as a forum thread and builds a header whose height follows
 * the body text. The thread and topic come from announcementDetail or customLoader and must be set
 * before the first request, which takes its id from the thread. The downloaded first post supplies
 * the body that onTableHeaderCreated measures and shows. The locked state is asked afresh for the
 * header, the segments, the tap handling and the empty message; these must agree, and having no
 * thread counts as not locked.
 */
#include "OFAnnouncementDetailController.h"

#include <algorithm>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSString.h"
#include "OFAnnouncement.h"
#include "OFAnnouncementService.h"
#include "OFControllerLoaderObjC.h"
#include "OFForumPost.h"
#include "OFForumTopic.h"
#include "OFFramedContentWrapperView.h"
#include "OFImageLoader.h"
#include "OFPaginatedSeries.h"
#include "OFTableSectionDescription.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UISegmentedControl.h"
#include "UIKit/UIStringDrawing.h"
#include "UIKit/UITableView.h"
#include "VuzoVedev.h"

// The strings are the names by which methods are found at run time: "segmentTapped:" has to match
// the selector that viewWillAppear gives the segmented control.
NS_IMPLEMENT_CLASS(OFAnnouncementDetailController, OFForumThreadViewController,
    cls.method("customLoader:", &OFAnnouncementDetailController::customLoader);
    cls.method("segmentTapped:", &OFAnnouncementDetailController::segmentTapped);
    cls.method("pressedBuy", &OFAnnouncementDetailController::pressedBuy);
    cls.field("titleLabel", &OFAnnouncementDetailController::mTitleLabel);
    cls.field("bodyLabel", &OFAnnouncementDetailController::mBodyLabel);
    cls.field("bodyWrapperView", &OFAnnouncementDetailController::mBodyWrapperView);
    cls.field("detailWrapperView", &OFAnnouncementDetailController::mDetailWrapperView);
    cls.field("headerToolbarView", &OFAnnouncementDetailController::mHeaderToolbarView);
    cls.field("discussionLabel", &OFAnnouncementDetailController::mDiscussionLabel);
    cls.field("buyButton", &OFAnnouncementDetailController::mBuyButton);
)

OFAnnouncementDetailController* OFAnnouncementDetailController::announcementDetail(OFAnnouncement* announcement) {
    auto* detail =
        dynamic_cast<OFAnnouncementDetailController*>(OFControllerLoaderObjC::loader()->load("AnnouncementDetail"));
    // The cast gives null both when nothing was loaded and when what was loaded is of another
    // class; the caller then gets nullptr.
    if (!detail) return nullptr;
    detail->setThread(announcement);
    detail->setTopic(OFForumTopic::announcementsTopic());
    return detail;
}

void OFAnnouncementDetailController::customLoader(NSObject* params) {
    // Parameters that are missing or not a dictionary become null here, and the title is then left
    // alone.
    auto* dictionary = dynamic_cast<NSDictionary*>(params);
    OFAnnouncement* announcement = OFAnnouncement::announcementWithParams(dictionary);
    if (dictionary) announcement->setTitle(dictionary->stringForKey("announcement_title"));
    setThread(announcement);
    setTopic(OFForumTopic::announcementsTopic());
    // viewWillAppear reads this when it builds the segments, so it has to be set before the screen
    // appears.
    mShowCloseButton = true;
}

void OFAnnouncementDetailController::doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) {
    // Without a thread the request goes out with an empty id.
    OFAnnouncementService::getPostsForAnnouncement(thread() ? thread()->resourceId() : std::string(),
                                                   static_cast<int>(page), success, failure);
}

// Runs the base's own work first, then trims its result in place. With three sections and twenty
// posts in the first, one section with one post is left. Removing from the end keeps the remaining
// indexes valid.
void OFAnnouncementDetailController::onSectionsCreated(NSMutableArray* sections) {
    OFForumThreadViewController::onSectionsCreated(sections);
    if (VuzoVedev::allowUserGeneratedContent() || !sections) return;
    // Without what players write: the announcement alone, none of the replies.
    while (sections->count() > 1) sections->removeObjectAtIndex(sections->count() - 1);
    // The loop above leaves an empty array empty, so there may be no first section to read.
    if (sections->count() == 0) return;
    auto* section = dynamic_cast<OFTableSectionDescription*>(sections->objectAtIndex(0));
    OFPaginatedSeries* page = section ? section->page() : nullptr;
    if (!page) return;
    while (page->count() > 1) page->objects()->removeObjectAtIndex(page->count() - 1);
    section->setPage(page);
}

// Measures first and places afterwards, because each height builds on the one before. With a body
// 60 high and its wrapper at y 40, 60 + 12 + 40 = 112 is raised to the minimum of 124; a toolbar
// 44 high then sits at y 123 and the header becomes 124 + 44 - 1 = 167 high. With a body 200 high
// the detail part is 252 and the header 295.
void OFAnnouncementDetailController::onTableHeaderCreated(UIViewController*) {
    UIView* v = view();
    float width = static_cast<float>(v->frame().size.width);
    // In a framed screen the text has the width of the wrapped view, not that of the frame around
    // it; measuring with the outer width could give too few lines.
    if (auto* wrapper = dynamic_cast<OFFramedContentWrapperView*>(v); wrapper && wrapper->wrappedView())
        width = static_cast<float>(wrapper->wrappedView()->frame().size.width);
    const bool locked = thread() && thread()->isLocked();
    // Until a first post has been stored the body is empty, and the minimum height keeps the
    // header from collapsing.
    auto* post = dynamic_cast<OFForumPost*>(mFirstPost.get());
    const std::string body = post ? post->body() : std::string();
    if (mTitleLabel) mTitleLabel->setText(thread() ? thread()->title() : std::string());
    float bodyHeight = 0;
    // The height limit is so large that only the width, less 24 points, decides where the text
    // wraps.
    if (mBodyLabel)
        bodyHeight = static_cast<float>(
            sizeWithFont(body, mBodyLabel->font(), CGSizeMake(width - 24, 1.0e7f), UILineBreakModeWordWrap).height);
    if (mHeaderToolbarView) mHeaderToolbarView->setHidden(locked);
    const float wrapperY = mBodyWrapperView ? static_cast<float>(mBodyWrapperView->frame().origin.y) : 0;
    const float detailHeight = std::max(kMinimumDetailHeight, bodyHeight + 12 + wrapperY);
    float headerHeight = detailHeight;
    // A hidden toolbar takes no room. A visible one overlaps the detail part by one point, hence
    // the 1 taken off here and again from its y below.
    if (!locked && mHeaderToolbarView) headerHeight += static_cast<float>(mHeaderToolbarView->frame().size.height) - 1;
    if (mBodyLabel) {
        CGRect r = mBodyLabel->frame();
        r.size.height = bodyHeight;
        mBodyLabel->setFrame(r);
        mBodyLabel->setText(body);
    }
    if (mDetailWrapperView) {
        CGRect r = mDetailWrapperView->frame();
        r.size.height = detailHeight;
        mDetailWrapperView->setFrame(r);
    }
    if (mHeaderToolbarView) {
        CGRect r = mHeaderToolbarView->frame();
        r.origin.y = detailHeight - 1;
        mHeaderToolbarView->setFrame(r);
    }
    auto* announcement = dynamic_cast<OFAnnouncement*>(thread());
    // Hidden also when the thread is not an OFAnnouncement, which is the same condition under
    // which pressedBuy does nothing.
    if (mBuyButton) mBuyButton->setHidden(!(announcement && !announcement->linkedClientApplicationId().empty()));
    if (UIView* header = tableHeaderView()) {
        CGRect r = header->frame();
        r.size.height = headerHeight;
        header->setFrame(r);
        // The table takes the header's new height only when handed it again.
        tableView()->setTableHeaderView(header);
    }
}

std::string OFAnnouncementDetailController::getNoDataFoundMessage() {
    // Tested before the lock, so a locked thread also gives the parental controls message while
    // user content is off.
    if (!VuzoVedev::allowUserGeneratedContent()) return "Disabled by Parental Controls";
    if (thread() && thread()->isLocked()) return "Discussion has been disabled for this announcement.";
    return "No one is discussing this announcement.";
}

void OFAnnouncementDetailController::viewWillAppear(bool animated) {
    // Set ahead of the base call so that it already holds while the base prepares its appearance.
    setHideSubscribeAndReplyButtons(true);
    OFForumThreadViewController::viewWillAppear(animated);
    const bool locked = thread() && thread()->isLocked();
    // Made anew on each appearance, so the segments follow the thread's locked state at that
    // moment.
    UISegmentedControl* segments = NSMakeAutoreleased<UISegmentedControl>(
        [](UISegmentedControl* s) { return s->initWithItems({}); });
    // A momentary control keeps no segment selected, so the same one can be tapped again.
    segments->setMomentary(true);
    segments->setSegmentedControlStyle(UISegmentedControlStyleBar);
    // Reply, when present, must be segment 0, as segmentTapped relies on it. Close goes at the
    // end: index 1 after Reply, index 0 in a locked thread.
    if (!locked) segments->insertSegmentWithImage(OFImageLoader::loadImage("OFButtonReplyToThread.png"), 0, false);
    if (mShowCloseButton) segments->insertSegmentWithTitle("Close", segments->numberOfSegments(), false);
    if (segments->numberOfSegments() > 0) {
        segments->addTarget(this, sel("segmentTapped:"), UIControlEventValueChanged);
        segments->sizeToFit();
        navigationItem()->setRightBarButtonItem(NSMakeAutoreleased<UIBarButtonItem>(
            [&](UIBarButtonItem* item) { return item->initWithCustomView(segments); }));
    } else {
        // A locked thread without the close segment has nothing to offer; clearing the item also
        // removes one set by an earlier appearance.
        navigationItem()->setRightBarButtonItem(nullptr);
    }
    if (auto* announcement = dynamic_cast<OFAnnouncement*>(thread())) announcement->markAsRead();
}

void OFAnnouncementDetailController::segmentTapped(NSObject* sender) {
    auto* segments = dynamic_cast<UISegmentedControl*>(sender);
    const long index = segments ? segments->selectedSegmentIndex() : -1;
    // Index 0 means Reply only when the thread is not locked; in a locked thread it is Close.
    // Whatever is not Reply dismisses, including the -1 of a sender that is no segmented control.
    if (index == 0 && !(thread() && thread()->isLocked()))
        _reply();
    else
        VuzoVedev::dismissRootControllerOrItsModal();
}

void OFAnnouncementDetailController::pressedBuy() {
    auto* announcement = dynamic_cast<OFAnnouncement*>(thread());
    UINavigationController* navigation = navigationController();
    // The push needs a navigation controller, so without one the description screen is not even
    // loaded.
    if (!announcement || announcement->linkedClientApplicationId().empty() || !navigation) return;
    // Through the loader: the game's description screen is there only where web pages are.
    UIViewController* description = OFControllerLoaderObjC::loader()->load(
        "ApplicationDescription",
        NSDictionary::dictionaryWithObject(NSString::stringWithString(announcement->linkedClientApplicationId()), "appid"),
        nullptr);
    if (!description) return;
    // The loaded screen is known here only as a UIViewController, so the placement is passed by
    // selector, and only if the screen answers to it.
    if (description->respondsToSelector(sel("setAppBannerPlacement:")))
        description->performSelector(sel("setAppBannerPlacement:"), NSArg(std::string(kBuyPlacement)));
    navigation->pushViewController(description, true);
}
