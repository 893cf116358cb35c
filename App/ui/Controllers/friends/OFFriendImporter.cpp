/*
 * Finds friends for the player through a linked social network, or opens the search by name. An
 * import first stores the credential type and login screen name, then asks for the user's
 * credentials. If the type is among them the import request follows and ends on a message screen;
 * if not, the login screen is pushed instead. The answers arrive later through selectors and work
 * on mController, the screen that started it, and return at once when it is null.
 */
#include "OFFriendImporter.h"

#include "Foundation/NSStringFormat.h"
#include "OFControllerLoaderObjC.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFShowMessageAndReturnController.h"
#include "OFTableControllerHelper.h"
#include "OFTableSectionDescription.h"
#include "OFUsersCredential.h"
#include "OFUsersCredentialService.h"
#include "OFViewController.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"

// These names are the ones the invocations below ask for with sel(), so both sides must change
// together.
NS_IMPLEMENT_CLASS(OFFriendImporter, NSObject,
    cls.method("onUsersCredentialsDownloaded:", &OFFriendImporter::onUsersCredentialsDownloaded);
    cls.method("importFriendsSucceeded", &OFFriendImporter::importFriendsSucceeded);
    cls.method("importFriendsFailed", &OFFriendImporter::importFriendsFailed);
)

namespace {
// Looks for the type at any depth: a series may hold credentials directly or sections whose pages
// hold them, and each section's page is searched by the same function. A null series or page
// counts as holding none.
bool holdsCredential(OFPaginatedSeries* series, const std::string& type) {
    if (!series) return false;
    for (NSObject* object : *series) {
        if (auto* credential = dynamic_cast<OFUsersCredential*>(object)) {
            if (credential->credentialType() == type) return true;
        } else if (auto* section = dynamic_cast<OFTableSectionDescription*>(object)) {
            if (holdsCredential(section->page(), type)) return true;
        }
    }
    return false;
}
}  // namespace

OFFriendImporter* OFFriendImporter::friendImporterWithController(UIViewController* controller) {
    OFFriendImporter* importer = NSCreate<OFFriendImporter>();
    importer->mController = controller;
    return importer;
}

OFFriendImporter::~OFFriendImporter() = default;

// The screens that carry a loading screen: plain screens and lists.
void OFFriendImporter::showLoading() {
    if (auto* plain = dynamic_cast<OFViewController*>(mController)) plain->showLoadingScreen();
    else if (auto* list = dynamic_cast<OFTableControllerHelper*>(mController)) list->showLoadingScreen();
}

void OFFriendImporter::hideLoading() {
    if (auto* plain = dynamic_cast<OFViewController*>(mController)) plain->hideLoadingScreen();
    else if (auto* list = dynamic_cast<OFTableControllerHelper*>(mController)) list->hideLoadingScreen();
}

// Does nothing when the next screen, the starting screen or its navigation controller is missing.
void OFFriendImporter::push(UIViewController* next) {
    UINavigationController* nav = mController ? mController->navigationController() : nullptr;
    if (next && nav) nav->pushViewController(next, true);
}

void OFFriendImporter::importFromTwitter() {
    // Both members must be set before importFromSocialNetwork, since the credentials answer reads
    // them to pick between importing and linking.
    mCredentialType = "twitter";
    mLinkCredentialControllerName = "TwitterAccountLogin";
    importFromSocialNetwork();
}

void OFFriendImporter::importFromFacebook() {
    mCredentialType = "fbconnect";
    mLinkCredentialControllerName = "FacebookAccountLogin";
    importFromSocialNetwork();
}

void OFFriendImporter::importFromSocialNetwork() {
    // Goes up before the request and comes down in whichever handler ends the flow. A failed
    // credentials request ends in importFriendsFailed as well, with the same message as a failed
    // import.
    showLoading();
    OFUsersCredentialService::getIndex(OFInvocation::invocationForTarget(this, sel("onUsersCredentialsDownloaded:")),
                                       OFInvocation::invocationForTarget(this, sel("importFriendsFailed")), true);
}

void OFFriendImporter::onUsersCredentialsDownloaded(NSObject* data) {
    if (!mController) return;
    // Data that isn't a paginated series casts to null and counts as no credential, which leads to
    // the login screen.
    if (holdsCredential(dynamic_cast<OFPaginatedSeries*>(data), mCredentialType)) {
        // Built now and kept in a member, because importFriendsSucceeded receives no data to build
        // it from.
        mImportCompleteMessage = NSFormat(
            "Allow some time for us to find your %@ friends with VuzoVedev. Any matches will appear in the friends tab.",
            OFUsersCredential::getDisplayNameForCredentialType(mCredentialType));
        // The loading screen stays up until the import answers.
        OFUsersCredentialService::importFriendsFromCredentialType(
            mCredentialType, OFInvocation::invocationForTarget(this, sel("importFriendsSucceeded")),
            OFInvocation::invocationForTarget(this, sel("importFriendsFailed")));
        return;
    }
    // Nothing more is awaited on this path, so the loading screen comes down before the login
    // screen is loaded.
    hideLoading();
    UIViewController* link = OFControllerLoaderObjC::loader()->load(mLinkCredentialControllerName);
    if (!link) return;
    // The login screen then links the network to the signed-in account.
    static const SEL adding = sel("setAddingAdditionalCredential:");
    // The flag is sent before the push and only if the loaded screen answers to it, as its class
    // isn't known here.
    if (link->respondsToSelector(adding)) link->performSelector(adding, NSArg(true));
    push(link);
}

void OFFriendImporter::importFriendsSucceeded() {
    if (!mController) return;
    hideLoading();
    pushCompleteControllerWithMessage(mImportCompleteMessage, "Finding Friends");
}

void OFFriendImporter::importFriendsFailed() {
    if (!mController) return;
    hideLoading();
    pushCompleteControllerWithMessage(kImportFailedMessage, "Error");
}

void OFFriendImporter::pushCompleteControllerWithMessage(const std::string& message, const std::string& title) {
    auto* done = dynamic_cast<OFShowMessageAndReturnController*>(OFControllerLoaderObjC::loader()->load("ShowMessageAndReturn"));
    if (!done) return;
    // Called for its effect, not its result: as in UIKit, asking for the view loads it, and the
    // labels and button filled below come with it.
    done->view();
    if (done->messageLabel()) done->messageLabel()->setText(message);
    if (done->messageTitleLabel()) done->messageTitleLabel()->setText("Find Friends");
    done->setTitle(title);
    if (done->continueButton()) done->continueButton()->setTitle("OK", UIControlStateNormal);
    UINavigationController* nav = mController ? mController->navigationController() : nullptr;
    // Picks the screen below the top one: with three on the stack, index 3 - 2 = 1, the middle
    // one. This must be read before the push, which would shift the count by one. With fewer than
    // two screens no target is set.
    if (nav && nav->viewControllers().size() >= 2) {
        const auto& stack = nav->viewControllers();
        done->setControllerToPopTo(stack[stack.size() - 2]);
    }
    push(done);
}

// Needs no credentials or request, so it touches neither the loading screen nor the stored type.
void OFFriendImporter::findByName() {
    UIViewController* find = OFControllerLoaderObjC::loader()->load("FindUser");
    if (!find) return;
    find->setTitle("Find User");
    push(find);
}
