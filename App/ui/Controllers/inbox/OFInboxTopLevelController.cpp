#include "OFInboxTopLevelController.h"

#include <climits>
#include <variant>

#include "Foundation/NSDictionary.h"
#include "Foundation/NSIndexPath.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "OFControllerLoaderObjC.h"
#include "OFFanClubCell.h"
#include "OFImageLoader.h"
#include "OFTableSectionDescription.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITableView.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFInboxTopLevelController, OFTableStaticControllerHelper,
    cls.method("onInvitations", &OFInboxTopLevelController::onInvitations);
    cls.method("onIMConversations", &OFInboxTopLevelController::onIMConversations);
    cls.method("onForumPosts", &OFInboxTopLevelController::onForumPosts);
    cls.method("_somethingHappened:", &OFInboxTopLevelController::_somethingHappened);
)

namespace {
// Counts come from the server and the poller: never below 0, never past int.
int inboxBadgeValue(long long n) {
    if (n < 0) return 0;
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}
}  // namespace

OFInboxTopLevelController::~OFInboxTopLevelController() {
    if (mObserving) NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void OFInboxTopLevelController::createCell(NSMutableArray* cells, const std::string& title,
                                           const std::string& iconName, int value,
                                           const std::string& createSelector) {
    auto* cell = dynamic_cast<OFFanClubCell*>(loadCell("FanClub"));
    if (!cell) return;
    if (cell->titleLabel()) cell->titleLabel()->setText(title);
    cell->setCreateControllerSelector(createSelector);
    if (cell->iconView()) cell->iconView()->setImage(iconName.empty() ? nullptr : OFImageLoader::loadImage(iconName));
    if (cell->badgeView()) cell->badgeView()->setValue(value);
    cells->addObject(cell);
}

NSMutableArray* OFInboxTopLevelController::buildTableSectionDescriptions() {
    NSMutableArray* cells = NSMutableArray::array();
    createCell(cells, "Invitations", "OFInboxAcceptInviteIcon.png", inboxBadgeValue(VuzoVedev::unreadInviteCount()),
               "onInvitations");
    createCell(cells, "IM Conversations", "OFInboxIMIcon.png", inboxBadgeValue(VuzoVedev::unreadIMCount()),
               "onIMConversations");
    createCell(cells, "Starred Forum Posts", "OFInboxForumsIcon.png", inboxBadgeValue(VuzoVedev::unreadPostCount()),
               "onForumPosts");
    NSMutableArray* sections = NSMutableArray::array();
    sections->addObject(OFTableSectionDescription::sectionWithTitleAndStaticCells("", cells));
    return sections;
}

OFFanClubCell* OFInboxTopLevelController::rowCell(int row) const {
    if (!mSections || mSections->count() == 0 || row < 0) return nullptr;
    auto* section = dynamic_cast<OFTableSectionDescription*>(mSections->objectAtIndex(0));
    if (!section || !section->staticCells() || static_cast<unsigned>(row) >= section->staticCells()->count())
        return nullptr;
    return dynamic_cast<OFFanClubCell*>(section->staticCells()->objectAtIndex(static_cast<unsigned>(row)));
}

void OFInboxTopLevelController::onCellWasClicked(NSObject*, NSIndexPath* path) {
    if (!path || path->section() != 0) return;
    OFFanClubCell* cell = rowCell(static_cast<int>(path->row()));
    if (!cell || cell->createControllerSelector().empty()) return;
    Ref<OFInboxTopLevelController> keep(this);
    const SEL selector = sel(cell->createControllerSelector().c_str());
    UIViewController* screen = nullptr;
    if (respondsToSelector(selector)) {
        const NSArg made = performSelector(selector);
        if (auto* object = std::get_if<NSObject*>(&made)) screen = dynamic_cast<UIViewController*>(*object);
    }
    if (screen && navigationController()) navigationController()->pushViewController(screen, true);
    tableView()->deselectRowAtIndexPath(path, true);
}

UIViewController* OFInboxTopLevelController::onInvitations() {
    return OFControllerLoaderObjC::loader()->load("Invitations");
}
UIViewController* OFInboxTopLevelController::onIMConversations() {
    return OFControllerLoaderObjC::loader()->load("InboxIMConversations");
}
UIViewController* OFInboxTopLevelController::onForumPosts() {
    return OFControllerLoaderObjC::loader()->load("InboxSubscribedForumThreads");
}

void OFInboxTopLevelController::viewDidLoad() {
    OFTableStaticControllerHelper::viewDidLoad();
    setTitle("Inbox");
    if (mObserving) return;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    center->addObserver(this, sel("_somethingHappened:"), OFNSNotificationUnreadIMCountChanged, nullptr);
    center->addObserver(this, sel("_somethingHappened:"), OFNSNotificationUnreadPostCountChanged, nullptr);
    center->addObserver(this, sel("_somethingHappened:"), OFNSNotificationUnreadInviteCountChanged, nullptr);
    mObserving = true;
}

void OFInboxTopLevelController::_somethingHappened(NSNotification* notification) {
    if (!notification) return;
    const std::string name = notification->name();
    int row = -1;
    const char* key = nullptr;
    if (name == OFNSNotificationUnreadIMCountChanged) {
        row = kIMConversationsRow;
        key = OFNSNotificationInfoUnreadIMCount;
    } else if (name == OFNSNotificationUnreadPostCountChanged) {
        row = kForumPostsRow;
        key = OFNSNotificationInfoUnreadPostCount;
    } else if (name == OFNSNotificationUnreadInviteCountChanged) {
        row = kInvitationsRow;
        key = OFNSNotificationInfoUnreadInviteCount;
    }
    OFFanClubCell* cell = rowCell(row);
    NSDictionary* info = notification->userInfo();
    auto* number = info && key ? NSCast<NSNumber>(info->objectForKey(key)) : nullptr;
    if (!cell || !number || !cell->badgeView()) return;
    long long value = 0;
    if (number->kind() == NSNumber::Kind::UnsignedInteger) {
        const unsigned long long n = number->unsignedLongLongValue();
        value = n > static_cast<unsigned long long>(INT_MAX) ? INT_MAX : static_cast<long long>(n);
    } else {
        value = number->longLongValue();
    }
    cell->badgeView()->setValue(inboxBadgeValue(value));
}
