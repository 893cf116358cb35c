/*
 * Lets the local player choose a picture source and keeps the list in step with the server. A tap
 * in onCellWasClicked leads to a linking page, a source selection or an upload; an upload's
 * success starts _refreshProfilePictures, which remembers the credentials to wait for and asks the
 * server to update. _redownloadCredentials and _refreshSuccess then follow one another until the
 * stamps change or the downloads run out. The waiting credentials are the state that ties these
 * steps together, and mDetached makes late replies return without effect.
 */
#include "OFSelectProfilePictureController.h"

#include "Foundation/NSDictionary.h"
#include "Foundation/NSIndexPath.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSNumber.h"
#include "OFAccountSetupBaseController.h"
#include "OFControllerLoaderObjC.h"
#include "OFCustomImagePickerController.h"
#include "OFFramedContentWrapperView.h"
#include "OFImageView.h"
#include "OFInvocation.h"
#include "OFPaginatedSeries.h"
#include "OFProfilePictureCell.h"
#include "OFUser.h"
#include "OFUsersCredential.h"
#include "OFUsersCredentialCell.h"
#include "OFUsersCredentialService.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UIAlertView.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITableView.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"

// Replies, the refresh button, the delayed poll and the orientation notice reach these methods by
// selector name, so a name changed here must change in the sel() and call() uses too.
NS_IMPLEMENT_CLASS(OFSelectProfilePictureController, OFTableSequenceControllerHelper,
    cls.method("_selectSourceSuccessWithIgnored:andCredential:",
               &OFSelectProfilePictureController::_selectSourceSuccessWithIgnored);
    cls.method("_selectSourceFailure", &OFSelectProfilePictureController::_selectSourceFailure);
    cls.method("_uploadSuccessWithIgnored:", &OFSelectProfilePictureController::_uploadSuccessWithIgnored);
    cls.method("_clickedRefresh", &OFSelectProfilePictureController::_clickedRefresh);
    cls.method("_redownloadCredentials", &OFSelectProfilePictureController::_redownloadCredentials);
    cls.method("_refreshSuccess:", &OFSelectProfilePictureController::_refreshSuccess);
    cls.method("_refreshFailure", &OFSelectProfilePictureController::_refreshFailure);
    cls.method("orientationDidChange:", &OFSelectProfilePictureController::orientationDidChange);
)

namespace {
const char* const kOops = "Oops! There was a problem";

OFInvocation* call(NSObject* target, const char* selector) {
    return OFInvocation::invocationForTarget(target, sel(selector));
}

// A different stamp counts, not just a later one. With nothing waiting the answer is false, so a
// credential that is not awaited can't end a wait.
bool stampMoved(OFUsersCredential* now, OFUsersCredential* waiting) {
    return waiting && now->profilePictureUpdatedAt() != waiting->profilePictureUpdatedAt();
}
}  // namespace

OFSelectProfilePictureController::~OFSelectProfilePictureController() {
    // Only viewDidLoad registers the observer; a screen whose view never loaded has none to
    // remove.
    if (mObservingOrientation) NSNotificationCenter::defaultCenter()->removeObserver(this);
    NSObject::cancelPreviousPerformRequests(this);
    dropPopover(false);
}

void OFSelectProfilePictureController::viewDidLoad() {
    setTitle("Change Profile Picture");
    OFTableSequenceControllerHelper::viewDidLoad();
    NSNotificationCenter::defaultCenter()->addObserver(this, sel("orientationDidChange:"),
                                                       OFNSNotificationDashboardOrientationChanged, nullptr);
    mObservingOrientation = true;
    mRefreshButton = UIBarButtonItem::systemItem(UIBarButtonSystemItemRefresh, this, sel("_clickedRefresh"));
    navigationItem()->setRightBarButtonItem(mRefreshButton);
}

void OFSelectProfilePictureController::viewDidAppear(bool animated) {
    OFTableSequenceControllerHelper::viewDidAppear(animated);
    // cancelPendingReplies sets this flag; a screen that is shown again must accept replies once
    // more.
    mDetached = false;
    if (!mRedownloadOnNextAppear) return;
    // Back from linking a network: its picture is new to the list.
    mRedownloadOnNextAppear = false;
    mRefreshOnNextRedownload = true;
    _redownloadCredentials();
}

// --- the list -----------------------------------------------------------------------------

void OFSelectProfilePictureController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFUsersCredential::staticClass()] = "ProfilePicture";
}

NSObject* OFSelectProfilePictureController::getService() { return OFUsersCredentialService::sharedInstance(); }

void OFSelectProfilePictureController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    OFUsersCredentialService::getProfilePictureCredentialsForLocalUser(success, failure);
}

void OFSelectProfilePictureController::doIndexActionWithPage(unsigned, OFInvocation* success, OFInvocation* failure) {
    OFUsersCredentialService::getProfilePictureCredentialsForLocalUser(success, failure);
}

void OFSelectProfilePictureController::onTableHeaderCreated(UIViewController*) {
    UIView* header = tableHeaderView();
    UIView* own = view();
    if (!header || !own) return;
    float width = static_cast<float>(own->frame().size.width);
    // Inside a framed wrapper the content is what the header must fit, so the wrapped view's width
    // replaces the wrapper's own.
    if (auto* wrapper = dynamic_cast<OFFramedContentWrapperView*>(own); wrapper && wrapper->wrappedView())
        width = static_cast<float>(wrapper->wrappedView()->frame().size.width);
    CGRect frame = header->frame();
    frame.size.width = width;
    header->setFrame(frame);
}

void OFSelectProfilePictureController::onBeforeResourcesProcessed(OFPaginatedSeries* series) {
    if (!series) return;
    // Order matters: copied after the addObject below, the list would also hold the default row.
    mCredentials = NSArray::arrayWithArray(series->objects());
    // The default icon's row: a credential without a type.
    series->addObject(NSCreate<OFUsersCredential>());
}

// Four cases, by type and link: an unlinked Facebook or Twitter opens its linking page and
// returns; a typeless row uploads a null image; the e-mail login asks for a photo; what remains,
// such as a linked network, is selected as the source. The last three end by deselecting the row.
void OFSelectProfilePictureController::onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) {
    auto* k = dynamic_cast<OFUsersCredential*>(resource);
    if (!k) return;
    UITableView* table = tableView();
    if ((k->isFacebook() || k->isTwitter()) && !k->isLinked()) {
        const std::string name = OFUsersCredentialCell::getCredentialControllerName(k->credentialType());
        auto* linking = dynamic_cast<OFAccountSetupBaseController*>(OFControllerLoaderObjC::loader()->load(name));
        UINavigationController* nav = navigationController();
        if (!linking || !nav) {
            if (table && indexPathInTable) table->deselectRowAtIndexPath(indexPathInTable, true);
            return;
        }
        // Leaving the linking page brings viewDidAppear, which redownloads on this flag even if no
        // network was linked.
        mRedownloadOnNextAppear = true;
        linking->setAddingAdditionalCredential(true);
        nav->pushViewController(linking, true);
        return;
    }
    if (k->credentialType().empty()) {
        showLoadingScreen();
        // A null image stands for the default icon. Its success runs the same own-photo refresh as
        // an uploaded picture.
        OFUsersCredentialService::uploadProfilePictureLocalUser(nullptr, call(this, "_uploadSuccessWithIgnored:"),
                                                                call(this, "_selectSourceFailure"), true);
    } else if (k->isHttpBasic()) {
        // Cleared so that a row without a visible cell does not reuse the rectangle of an earlier
        // tap.
        mPopoverSourceFrame = CGRectZero;
        auto* cell = table && indexPathInTable
                         ? dynamic_cast<OFProfilePictureCell*>(table->cellForRowAtIndexPath(indexPathInTable))
                         : nullptr;
        if (cell && cell->profilePictureView()) {
            OFImageView* picture = cell->profilePictureView();
            // _showImagePicker presents the popover from the table, so the rectangle has to be in
            // the table's coordinates, not the cell's.
            mPopoverSourceFrame = picture->superview()->convertRectToView(picture->frame(), table);
        }
        _presentCustomImageActionSheet();
    } else {
        showLoadingScreen();
        // The credential travels along as user parameter and comes back as the second argument of
        // _selectSourceSuccessWithIgnored, which needs its URL and type.
        OFUsersCredentialService::selectProfilePictureSourceForLocalUser(
            k->credentialType(),
            OFInvocation::invocationForTargetWithUserParam(this, sel("_selectSourceSuccessWithIgnored:andCredential:"), k),
            call(this, "_selectSourceFailure"), true);
    }
    if (table && indexPathInTable) table->deselectRowAtIndexPath(indexPathInTable, true);
}

void OFSelectProfilePictureController::cancelPendingReplies() {
    OFTableSequenceControllerHelper::cancelPendingReplies();
    // The flag stops replies already on their way, the cancel below stops a poll still waiting out
    // its delay; neither covers the other's case.
    mDetached = true;
    NSObject::cancelPreviousPerformRequests(this);
}

// --- choosing -----------------------------------------------------------------------------

void OFSelectProfilePictureController::_selectSourceSuccessWithIgnored(NSObject*, NSObject* credential) {
    if (mDetached) return;
    auto* k = dynamic_cast<OFUsersCredential*>(credential);
    // No refresh is needed here: the credential already carries its picture URL, so the local user
    // is changed directly. The table is reloaded afterwards because the check marks are worked out
    // from the local user.
    if (OFUser* me = VuzoVedev::localUser(); me && k) {
        me->changeProfilePictureUrl(k->credentialProfilePictureUrl(), k->isFacebook(), k->isTwitter(),
                                    k->isHttpBasic());
        VuzoVedev::setLocalUser(me);
    }
    if (UITableView* table = tableView()) table->reloadData();
    hideLoadingScreen();
}

void OFSelectProfilePictureController::_selectSourceFailure() {
    if (mDetached) return;
    hideLoadingScreen();
    UIAlertView::alertWithTitle(kOops,
                                "Something went wrong and we weren't able to save your change. Please try again later.",
                                nullptr, "Ok", {})
        ->show();
}

void OFSelectProfilePictureController::_uploadSuccessWithIgnored(NSObject*) {
    if (mDetached) return;
    // Only the e-mail login's stamp is awaited: the mask is 4, so the tests for Facebook (4 & 1)
    // and Twitter (4 & 2) give 0.
    _refreshProfilePictures(kRefreshOwnPhoto);
}

void OFSelectProfilePictureController::_presentCustomImageActionSheet() {
    if (!UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera)) {
        // Nothing to choose between: straight to the library.
        actionSheetClickedButtonAtIndex(nullptr, 1);
        return;
    }
    UIActionSheet* sheet = UIActionSheet::sheetWithTitle("", this, "Cancel", "",
                                                         {"Take Photo With Camera", "Choose From Library"});
    sheet->setActionSheetStyle(UIActionSheetStyleBlackTranslucent);
    // Button order fixes the indexes that actionSheetClickedButtonAtIndex reads: 0 camera, 1
    // library, 2 cancel.
    sheet->setCancelButtonIndex(2);
    sheet->showInView(VuzoVedev::getTopLevelView());
}

void OFSelectProfilePictureController::actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int buttonIndex) {
    if (sheet && buttonIndex == sheet->cancelButtonIndex()) return;
    // Without a sheet to ask for its cancel index, the fixed 2 set in
    // _presentCustomImageActionSheet applies.
    if (!sheet && buttonIndex == 2) return;
    auto* picker = NSMakeAutoreleased<OFCustomImagePickerController>([](OFCustomImagePickerController* p) { return p->init(); });
    if (!picker) return;
    picker->setSourceType(buttonIndex == 0 ? UIImagePickerControllerSourceTypeCamera
                                           : UIImagePickerControllerSourceTypePhotoLibrary);
    picker->setAllowsEditing(true);
    picker->setDelegate(this);
    _showImagePicker(picker, VuzoVedev::isLargeScreen());
}

namespace {
constexpr float kPickerPopoverWidth = 320;
constexpr float kPickerPopoverHeight = 400;
}  // namespace

// Falls back to the modal picker when one of the three popover conditions fails. The choice is
// remembered only as a non-null mImagePickerPopoverController, which the cancel and pick handlers
// test to close the right one.
void OFSelectProfilePictureController::_showImagePicker(UIImagePickerController* picker, bool usePopover) {
    // The popover exists on large screens only: its class answers to its name there.
    if (usePopover && NSClassFromString("UIPopoverController") && tableView()) {
        dropPopover(false);
        mImagePickerPopoverController = NSMakeAutoreleased<UIPopoverController>(
            [picker](UIPopoverController* p) { return p->initWithContentViewController(picker); });
        if (!mImagePickerPopoverController) return;
        mImagePickerPopoverController->setDelegate(this);
        // A picker's size in a popover, not the whole screen's height.
        mImagePickerPopoverController->setPopoverContentSize(CGSizeMake(kPickerPopoverWidth, kPickerPopoverHeight));
        mImagePickerPopoverController->presentPopoverFromRect(mPopoverSourceFrame, tableView(),
                                                              UIPopoverArrowDirectionAny, true);
        return;
    }
    if (auto* custom = dynamic_cast<OFCustomImagePickerController*>(picker)) custom->show(navigationController());
}

void OFSelectProfilePictureController::imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController* picker,
                                                                                         NSDictionary* info) {
    // Editing is allowed, so the edited version comes first; the original serves when there is
    // none. A null info leaves the image null, which ends in the failure message.
    UIImage* image = info ? dynamic_cast<UIImage*>(info->objectForKey(UIImagePickerControllerEditedImage)) : nullptr;
    if (!image && info) image = dynamic_cast<UIImage*>(info->objectForKey(UIImagePickerControllerOriginalImage));
    showPicked(picker, image);
}

void OFSelectProfilePictureController::imagePickerControllerDidFinishPickingImage(UIImagePickerController* picker,
                                                                                 UIImage* image, NSDictionary*) {
    showPicked(picker, image);
}

void OFSelectProfilePictureController::imagePickerControllerDidCancel(UIImagePickerController* picker) {
    if (mImagePickerPopoverController) {
        dropPopover(true);
        return;
    }
    if (auto* custom = dynamic_cast<OFCustomImagePickerController*>(picker)) custom->hide();
}

void OFSelectProfilePictureController::showPicked(UIImagePickerController* picker, UIImage* image) {
    // Closing the picker may release the last other reference to this screen or to the image, so
    // both are held until _imageSelected has run.
    Ref<OFSelectProfilePictureController> keep(this);
    Ref<UIImage> picked(image);
    if (mImagePickerPopoverController)
        dropPopover(true);
    else if (auto* custom = dynamic_cast<OFCustomImagePickerController*>(picker))
        custom->hide();
    _imageSelected(picked.get());
}

UIImage* OFSelectProfilePictureController::uploadImageFrom(UIImage* image) {
    if (!image || !image->CGImage()) return nullptr;
    const CGSize size = image->size();
    // Written as negations so that a NaN side is refused as well as zero or negative.
    if (!(size.width > 0) || !(size.height > 0)) return nullptr;
    // Drawn the right way up at exactly 50 x 50 pixels, whatever the screen's scale.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(kUploadSide, kUploadSide), true, 1.0f);
    // The image is stretched to the square: a 200 x 100 photo shrinks to a quarter across and half
    // down.
    image->drawInRect(CGRectMake(0, 0, kUploadSide, kUploadSide));
    UIImage* scaled = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return scaled;
}

void OFSelectProfilePictureController::_imageSelected(UIImage* image) {
    UIImage* upload = uploadImageFrom(image);
    if (!upload) {
        // A file that would not decode: nothing half-made goes to the server.
        _selectSourceFailure();
        return;
    }
    OFUsersCredentialService::uploadProfilePictureLocalUser(upload, call(this, "_uploadSuccessWithIgnored:"),
                                                            call(this, "_selectSourceFailure"), true);
    showLoadingScreen();
}

// --- refreshing ---------------------------------------------------------------------------

void OFSelectProfilePictureController::_clickedRefresh() {
    _refreshProfilePictures(kRefreshFacebook | kRefreshTwitter | kRefreshOwnPhoto);
}

// Restarts the whole wait: both counters go to 0, the button is off until the refresh ends or
// fails, and the three slots are filled again from mCredentials. Unlinked networks are not
// awaited. With mCredentials null or nothing matching the mask, no slot is filled and the first
// download ends the refresh.
void OFSelectProfilePictureController::_refreshProfilePictures(int mask) {
    mRefreshCount = 0;
    mRefreshRepliesHandled = 0;
    if (mRefreshButton) mRefreshButton->setEnabled(false);
    mFacebookCredentialWaitingForUpdate = nullptr;
    mTwitterCredentialWaitingForUpdate = nullptr;
    mHttpBasicCredentialWaitingForUpdate = nullptr;
    if (mCredentials)
        for (unsigned i = 0; i < mCredentials->count(); ++i) {
            auto* k = dynamic_cast<OFUsersCredential*>(mCredentials->objectAtIndex(i));
            if (!k) continue;
            if (k->isFacebook() && k->isLinked() && (mask & kRefreshFacebook)) mFacebookCredentialWaitingForUpdate = k;
            if (k->isTwitter() && k->isLinked() && (mask & kRefreshTwitter)) mTwitterCredentialWaitingForUpdate = k;
            if (k->isHttpBasic() && (mask & kRefreshOwnPhoto)) mHttpBasicCredentialWaitingForUpdate = k;
        }
    showLoadingScreen();
    OFUsersCredentialService::requestProfilePictureUpdateForLocalUser(call(this, "_redownloadCredentials"),
                                                                      call(this, "_refreshFailure"), true);
}

void OFSelectProfilePictureController::_redownloadCredentials() {
    if (mDetached) return;
    ++mRefreshCount;
    OFUsersCredentialService::getProfilePictureCredentialsForLocalUser(call(this, "_refreshSuccess:"),
                                                                       call(this, "_refreshFailure"), true);
}

bool OFSelectProfilePictureController::isWaitingForUpdate() const {
    return mFacebookCredentialWaitingForUpdate || mTwitterCredentialWaitingForUpdate ||
           mHttpBasicCredentialWaitingForUpdate;
}

// Ends, continues or gives up the wait after a download. With kMaxDownloads 3 and no stamp moving,
// replies 1 and 2 each schedule another download 3 s later, and reply 3 shows the list as it is
// and reports failure.
void OFSelectProfilePictureController::_refreshSuccess(NSObject* data) {
    if (mDetached) return;
    Ref<OFSelectProfilePictureController> keep(this);
    ++mRefreshRepliesHandled;
    if (mRefreshOnNextRedownload) {
        // The list is loaded before the refresh is started, since _refreshProfilePictures takes
        // its waiting credentials from mCredentials. The refresh sets the counters back to 0, so
        // this download doesn't use up one of the three.
        _onDataLoadedWrapper(data);
        mRefreshOnNextRedownload = false;
        _clickedRefresh();
        return;
    }
    auto* series = dynamic_cast<OFPaginatedSeries*>(data);
    if (series)
        for (unsigned i = 0; i < series->count(); ++i) {
            auto* k = dynamic_cast<OFUsersCredential*>(series->objects()->objectAtIndex(i));
            if (!k) continue;
            // A slot is emptied once its credential's stamp differs from the remembered one; a
            // credential missing from the reply leaves its slot waiting.
            if (k->isFacebook() && stampMoved(k, mFacebookCredentialWaitingForUpdate))
                mFacebookCredentialWaitingForUpdate = nullptr;
            if (k->isTwitter() && stampMoved(k, mTwitterCredentialWaitingForUpdate))
                mTwitterCredentialWaitingForUpdate = nullptr;
            if (k->isHttpBasic() && stampMoved(k, mHttpBasicCredentialWaitingForUpdate)) {
                mHttpBasicCredentialWaitingForUpdate = nullptr;
                OFUser* me = VuzoVedev::localUser();
                // After an upload both network slots are null from the start, so the local user
                // takes the new URL as soon as this stamp moves. While a network slot is still
                // filled the local user is left unchanged.
                if (me && !mFacebookCredentialWaitingForUpdate && !mTwitterCredentialWaitingForUpdate) {
                    me->changeProfilePictureUrl(k->credentialProfilePictureUrl(), false, false, true);
                    VuzoVedev::setLocalUser(me);
                }
            }
        }
    if (!isWaitingForUpdate()) {
        hideLoadingScreen();
        if (mRefreshButton) mRefreshButton->setEnabled(true);
        _onDataLoadedWrapper(data);
    } else if (mRefreshCount < kMaxDownloads) {
        performSelectorAfterDelay(sel("_redownloadCredentials"), nullptr, kRedownloadDelay);
    } else {
        _onDataLoadedWrapper(data);
        _refreshFailure();
    }
}

// Reached when the update request fails, a download fails or the last poll leaves something
// waiting. The button has to be enabled here because _refreshProfilePictures disabled it.
void OFSelectProfilePictureController::_refreshFailure() {
    if (mDetached) return;
    hideLoadingScreen();
    if (mRefreshButton) mRefreshButton->setEnabled(true);
    UIAlertView::alertWithTitle(
        kOops,
        "Something went wrong and we weren't able to refresh your profile pictures. Please try again later.",
        nullptr, "Ok", {})
        ->show();
}

// --- rotation and the popover -------------------------------------------------------------

void OFSelectProfilePictureController::orientationDidChange(NSNotification* note) {
    NSDictionary* info = note ? note->userInfo() : nullptr;
    auto* now = info ? dynamic_cast<NSNumber*>(info->objectForKey(OFNSNotificationInfoNewOrientation)) : nullptr;
    auto* before = info ? dynamic_cast<NSNumber*>(info->objectForKey(OFNSNotificationInfoOldOrientation)) : nullptr;
    // Missing numbers or an unchanged orientation leave the popover open. A real turn closes it,
    // because mPopoverSourceFrame was measured in the old layout.
    if (!now || !before || now->intValue() == before->intValue()) return;
    dropPopover(true);
}

void OFSelectProfilePictureController::popoverControllerDidDismissPopover(UIPopoverController* popover) {
    // Compared by pointer so that a late notice from an older popover doesn't clear the current
    // one.
    if (popover == mImagePickerPopoverController.get()) mImagePickerPopoverController = nullptr;
}

void OFSelectProfilePictureController::dropPopover(bool animated) {
    if (!mImagePickerPopoverController) return;
    Ref<UIPopoverController> popover = mImagePickerPopoverController;
    // The member is cleared and the delegate removed before dismissing, so no callback finds a
    // half-closed popover; the local reference keeps it alive through the dismissal.
    mImagePickerPopoverController = nullptr;
    popover->setDelegate(nullptr);
    popover->dismissPopoverAnimated(animated);
}
