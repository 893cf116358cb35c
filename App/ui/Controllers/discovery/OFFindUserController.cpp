/*
 * Runs a player search by name from a search bar in the table's header. When the header is created
 * this controller becomes the bar's delegate; a pressed search button stores the text and reloads,
 * and the index actions pass the stored name to the user service.
 */
#include "OFFindUserController.h"

#include "OFFindUserHeaderController.h"
#include "OFProfileController.h"
#include "OFUser.h"
#include "OFUserService.h"
#include "UIKit/UIView.h"

NS_IMPLEMENT_CLASS(OFFindUserController, OFTableSequenceControllerHelper)

namespace {
// Ends editing anywhere under the view: the keyboard goes once a search starts.
void resignFirstRespondersInFindUser(UIView* view) {
    if (!view) return;
    // The view is checked as well as its descendants, because the field being edited may lie at
    // any depth.
    if (view->isFirstResponder()) view->resignFirstResponder();
    for (UIView* child : view->subviews()) resignFirstRespondersInFindUser(child);
}
}  // namespace

OFFindUserController::~OFFindUserController() {
    // The delegate is cleared only if it is still this controller, so one set by someone else
    // stays in place.
    if (OFFindUserHeaderController* h = header())
        if (h->searchBar() && h->searchBar()->delegate() == this) h->searchBar()->setDelegate(nullptr);
}

OFFindUserHeaderController* OFFindUserController::header() const {
    return dynamic_cast<OFFindUserHeaderController*>(tableHeaderController());
}

void OFFindUserController::onTableHeaderCreated(UIViewController* created) {
    // The bar reports its searches here; a layout cannot name a delegate.
    auto* h = dynamic_cast<OFFindUserHeaderController*>(created);
    if (!h) return;
    // Asking for the view makes it load, so that the bar from the layout can be there for the next
    // line.
    h->view();
    if (h->searchBar()) h->searchBar()->setDelegate(this);
}

void OFFindUserController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFUser::staticClass()] = "User";
}

NSObject* OFFindUserController::getService() { return OFUserService::sharedInstance(); }

void OFFindUserController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    doIndexActionWithPage(1, success, failure);
}

void OFFindUserController::doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) {
    // Every page is requested with the stored name, not the bar's present text, so edits made
    // after a search do not mix two results.
    OFUserService::findUsersByName(mCurrentName, static_cast<int>(page), success, failure);
}

void OFFindUserController::onCellWasClicked(NSObject* resource, NSIndexPath*) {
    if (auto* user = dynamic_cast<OFUser*>(resource)) OFProfileController::showProfileForUser(user);
}

void OFFindUserController::searchBarSearchButtonClicked(UISearchBar* bar) {
    showLoadingScreen();
    resignFirstRespondersInFindUser(view());
    // Must be set before the reload, whose request reads it. Without a bar the name becomes empty.
    mCurrentName = bar ? bar->text() : std::string();
    reloadDataFromServer();
}
