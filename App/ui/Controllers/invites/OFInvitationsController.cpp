#include "OFInvitationsController.h"

#include "OFInvite.h"
#include "OFInviteService.h"
#include "OFPaginatedSeries.h"
#include "OFTableSectionDescription.h"
#include "OFViewInviteController.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFInvitationsController, OFTableSequenceControllerHelper,
    cls.method("_toggleEditing", &OFInvitationsController::_toggleEditing);
    cls.method("notifyInviteIgnored:", &OFInvitationsController::notifyInviteIgnored);
)

namespace {
// Invitations of a page, whether it came sectioned or flat.
template <class F>
void forEachInvite(OFPaginatedSeries* series, F&& f) {
    if (!series) return;
    for (NSObject* object : *series) {
        if (auto* invite = dynamic_cast<OFInvite*>(object)) f(invite);
        else if (auto* section = dynamic_cast<OFTableSectionDescription*>(object)) forEachInvite(section->page(), f);
    }
}
}  // namespace

OFInvitationsController::~OFInvitationsController() = default;

void OFInvitationsController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFInvite::staticClass()] = "Invite";
}

NSObject* OFInvitationsController::getService() { return OFInviteService::sharedInstance(); }

void OFInvitationsController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    doIndexActionWithPage(1, success, failure);
}

void OFInvitationsController::doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) {
    // The service asks for the signed-in player's invitations: the local user.
    OFInviteService::getInvitesForUser(static_cast<int>(page), success, failure);
}

unsigned OFInvitationsController::countUnviewed(OFPaginatedSeries* series) {
    unsigned n = 0;
    forEachInvite(series, [&](OFInvite* invite) { n += invite->state() == "unviewed"; });
    return n;
}

void OFInvitationsController::onResourcesDownloaded(OFPaginatedSeries* series) {
    OFTableSequenceControllerHelper::onResourcesDownloaded(series);
    // The server marked the page seen as it sent it. Never below none: a
    // stale stored count would otherwise read negative.
    const long unread = VuzoVedev::unreadInviteCount() - static_cast<long>(countUnviewed(series));
    VuzoVedev::setUnreadInviteCount(unread > 0 ? unread : 0);
    bool any = false;
    forEachInvite(series, [&](OFInvite*) { any = true; });
    if (any) {
        _updateEditButtonState();
    } else {
        // A list emptied by a reload keeps no Edit button for rows it no longer has.
        setEditing(false, false);
        navigationItem()->setRightBarButtonItem(nullptr);
    }
}

void OFInvitationsController::onResourceWasDeleted(NSObject* resource) {
    auto* invite = dynamic_cast<OFInvite*>(resource);
    if (!invite) return;
    // The row is gone already; what the server answers changes nothing here.
    OFInviteService::ignoreInvite(invite->resourceId(), nullptr, nullptr);
}

void OFInvitationsController::onCellWasClicked(NSObject* resource, NSIndexPath*) {
    auto* invite = dynamic_cast<OFInvite*>(resource);
    UINavigationController* navigation = navigationController();
    if (!invite || !navigation) return;
    if (OFViewInviteController* page = OFViewInviteController::viewInviteControllerWithInviteId(invite->resourceId()))
        navigation->pushViewController(page, true);
}

void OFInvitationsController::viewDidLoad() {
    OFTableSequenceControllerHelper::viewDidLoad();
    setTitle("Invitations");
}

void OFInvitationsController::viewWillAppear(bool animated) {
    // Once an invitation was ignored from its page, every appearance asks
    // again: the page may have changed the list in ways this one cannot see.
    if (mReloadOnWillAppear) reloadDataFromServer();
    OFTableSequenceControllerHelper::viewWillAppear(animated);
}

void OFInvitationsController::notifyInviteIgnored(const std::string&) { mReloadOnWillAppear = true; }

void OFInvitationsController::_toggleEditing() {
    setEditing(!isEditing(), false);
    _updateEditButtonState();
}

void OFInvitationsController::_updateEditButtonState() {
    navigationItem()->setRightBarButtonItem(UIBarButtonItem::systemItem(
        isEditing() ? UIBarButtonSystemItemDone : UIBarButtonSystemItemEdit, this, sel("_toggleEditing")));
}
