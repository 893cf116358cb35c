#pragma once
// The social post ("SendSocialNotification"): a fixed text from the caller,
// a message the player may add, the post's picture and link, and one row per
// network (Twitter, then Facebook) to post to or to link. A network that
// needs posting permission is asked for it (Facebook first), then the post
// goes again. Callers set the text and picture right after loading it.
#include <string>

#include "Foundation/Ref.h"
#include "OFTableControllerHelper.h"

class OFSendSocialNotificationCell;
class OFSendSocialNotificationSubmitTextCell;
class OFSocialNotification;
class UIBarButtonItem;

class OFSendSocialNotificationController : public OFTableControllerHelper {
    NS_CLASS(OFSendSocialNotificationController, OFTableControllerHelper)

    enum Network : int { kFacebook = 0, kTwitter = 1 };
    static constexpr int kCheckEveryNetwork = -1;
    static constexpr int kKeepCheckMarks = -2;
    // A fixed text longer than this is cut to it.
    static constexpr std::size_t kMaxFixedTextCharacters = 100;

    ~OFSendSocialNotificationController() override;

    // --- set-up by the caller ------------------------------------------------------------
    void setPrepopulatedText(const std::string& text, const std::string& originalMessage);
    void setImageName(const std::string& imageName, const std::string& linkedUrl);
    void setImageType(const std::string& imageType, const std::string& imageId, const std::string& linkedUrl);
    void setImageUrl(const std::string& url, const std::string& defaultImage);
    void setUseNetwork(int network) { mOnlyCheckNetwork = network; }
    // Each screen's own: a launcher's setting holds whenever the view loads.
    void setDismissDashboardWhenSent(bool dismiss) { mDismissDashboardWhenSent = dismiss; }
    bool dismissDashboardWhenSent() const { return mDismissDashboardWhenSent; }

    OFSendSocialNotificationSubmitTextCell* submitTextCell() const { return mSubmitTextCell; }
    OFSocialNotification* notification() const { return mNotification; }
    int onlyCheckNetwork() const { return mOnlyCheckNetwork; }
    UIBarButtonItem* sendButton() const;
    // The row of that network, nullptr before the rows are built.
    OFSendSocialNotificationCell* networkRow(int network);
    // The screen asking for posting permission, until it has answered.
    UIViewController* currentExtendedCredentialsController() const { return mCurrentExtendedCredentialsController; }

    // --- list hooks --------------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    NSObject* getService() override;
    std::string getNoDataFoundMessage() override { return ""; }
    bool shouldDisplayEmptyDataSet() override { return false; }
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    void _onDataLoaded(OFPaginatedSeries* data, bool incremental) override;
    void configureCell(OFTableCellHelper* cell, bool leading, bool trailing, bool odd) override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;

    // --- own ---------------------------------------------------------------------------
    void createCell(NSMutableArray* cells, int type, const std::string& connectText, const std::string& postText,
                    const std::string& connectImageName, const std::string& connectedIconName, bool connected);
    void activateSendButton();
    void send();
    void _sendSuccess();
    void _sendFailure(NSObject* request);
    void dismiss();
    void _launchTwitterLoginFlow();
    void _launchFacebookLoginFlow();
    bool _getNextCredential();
    void _extendedCredentialsSuccess();
    void _extendedCredentialsFailure();
    void _extendedCredentialsCancel();
    void _clearNeedingExtendedCredentials();

private:
    void ensureSubmitCell();
    void launchLogin(const char* name, bool postingPermission);

    bool mInitChecked[2] = {true, true};
    Ref<OFSendSocialNotificationSubmitTextCell> mSubmitTextCell;
    Ref<OFSocialNotification> mNotification;
    int mOnlyCheckNetwork = kCheckEveryNetwork;
    bool mNeedCredentialsForNetwork[2] = {false, false};
    int mCurrentGettingCredentialForNetwork = 0;
    Ref<UIViewController> mCurrentExtendedCredentialsController;
    bool mDismissDashboardWhenSent = false;
};
