#pragma once
// "Change Profile Picture": where the local player's picture comes from. One
// row per credential (Facebook, Twitter, the e-mail login) and one for the
// default icon; the current source has the check mark. A linked network is
// chosen at once, an unlinked one is linked first, the e-mail login's row
// uploads a photo from the library, and the default icon uploads nothing.
// The server fetches new pictures in its own time, so after a change the
// screen asks it to refresh and polls the credentials, 3 s apart and three
// times at most, until their update stamps move.
#include <string>

#include "Foundation/NSArray.h"
#include "Foundation/Ref.h"
#include "OFTableSequenceControllerHelper.h"
#include "UIKit/UIImagePickerControllerDelegate.h"
#include "UIKit/UIPopoverController.h"

class NSNotification;
class OFUsersCredential;
class UIBarButtonItem;
class UIImage;

class OFSelectProfilePictureController : public OFTableSequenceControllerHelper,
                                         public UIImagePickerControllerDelegate,
                                         public UIPopoverControllerDelegate {
    NS_CLASS(OFSelectProfilePictureController, OFTableSequenceControllerHelper)

    // Which pictures a refresh waits for.
    static constexpr int kRefreshFacebook = 1, kRefreshTwitter = 2, kRefreshOwnPhoto = 4;
    static constexpr int kMaxDownloads = 3;
    static constexpr double kRedownloadDelay = 3.0;
    // The uploaded picture's size in pixels.
    static constexpr float kUploadSide = 50.0f;

    ~OFSelectProfilePictureController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // --- the list ------------------------------------------------------------
    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    void doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) override;
    std::string getNoDataFoundMessage() override { return ""; }
    // The player's few credentials come in one page, and the default icon's
    // row is added to it: a "Showing 3 of 3" footer under four rows misleads.
    bool allowPagination() override { return false; }
    std::string getTableHeaderViewName() override { return "SelectProfilePictureHeader"; }
    void onTableHeaderCreated(UIViewController* header) override;
    void onBeforeResourcesProcessed(OFPaginatedSeries* series) override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;
    void cancelPendingReplies() override;

    // --- choosing ------------------------------------------------------------
    void _selectSourceSuccessWithIgnored(NSObject* ignored, NSObject* credential);
    void _selectSourceFailure();
    void _uploadSuccessWithIgnored(NSObject* ignored);
    void _presentCustomImageActionSheet();
    void actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int buttonIndex) override;
    void _showImagePicker(UIImagePickerController* picker, bool usePopover);
    bool respondsToDidFinishPickingMediaWithInfo() const override { return true; }
    bool respondsToDidFinishPickingImage() const override { return true; }
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController* picker, NSDictionary* info) override;
    void imagePickerControllerDidFinishPickingImage(UIImagePickerController* picker, UIImage* image,
                                                    NSDictionary* editingInfo) override;
    void imagePickerControllerDidCancel(UIImagePickerController* picker) override;
    void _imageSelected(UIImage* image);
    // The picture as uploaded: upright, scaled to 50 x 50 (the aspect not
    // kept); nullptr for an image without pixels.
    static UIImage* uploadImageFrom(UIImage* image);

    // --- refreshing ----------------------------------------------------------
    void _clickedRefresh();
    void _refreshProfilePictures(int mask);
    void _redownloadCredentials();
    void _refreshSuccess(NSObject* data);
    void _refreshFailure();

    // --- rotation and the popover --------------------------------------------
    void orientationDidChange(NSNotification* note);
    void popoverControllerDidDismissPopover(UIPopoverController* popover) override;

    int refreshCount() const { return mRefreshCount; }
    // Downloads answered since the last refresh request.
    int refreshRepliesHandled() const { return mRefreshRepliesHandled; }
    UIBarButtonItem* refreshButton() const { return mRefreshButton; }
    UIPopoverController* imagePickerPopoverController() const { return mImagePickerPopoverController; }
    CGRect popoverSourceFrame() const { return mPopoverSourceFrame; }
    bool isWaitingForUpdate() const;

private:
    void showPicked(UIImagePickerController* picker, UIImage* image);
    void dropPopover(bool animated);

    int mRefreshCount = 0;
    int mRefreshRepliesHandled = 0;
    Ref<UIBarButtonItem> mRefreshButton;
    // Kept (not only pointed at): a download replaces the listed credentials
    // while their old stamps are still compared against.
    Ref<OFUsersCredential> mFacebookCredentialWaitingForUpdate;
    Ref<OFUsersCredential> mTwitterCredentialWaitingForUpdate;
    Ref<OFUsersCredential> mHttpBasicCredentialWaitingForUpdate;
    bool mRedownloadOnNextAppear = false;
    bool mRefreshOnNextRedownload = false;
    CGRect mPopoverSourceFrame = CGRectZero;
    Ref<UIPopoverController> mImagePickerPopoverController;
    // The credentials of the last download, the default icon's row left out.
    Ref<NSArray> mCredentials;
    bool mObservingOrientation = false;
    // Popped: the replies of its own requests are dropped.
    bool mDetached = false;
};
