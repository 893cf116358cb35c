#pragma once
// Lets the player pick one of the players he follows and hands the choice to
// a delegate ("FriendPicker"). Shown only online: opening the dashboard with
// it when none is open, as a modal inside the dashboard on a phone, and as a
// popover from the delegate's right bar button on a large screen.
#include <string>

#include "Foundation/Ref.h"
#include "OFTableSequenceControllerHelper.h"
#include "UIKit/UIPopoverController.h"

class OFFriendPickerDelegate;

class OFFriendPickerController : public OFTableSequenceControllerHelper, public UIPopoverControllerDelegate {
    NS_CLASS(OFFriendPickerController, OFTableSequenceControllerHelper)

    static constexpr const char* kDefaultPrompt = "Select Friend";
    static constexpr const char* kDownloadFailedMessage = "Unable to download your friends list.";

    // The delegate must also be an NSObject (it is retained). An empty or
    // nil application id lists every followed player.
    static void launchPickerWithDelegate(OFFriendPickerDelegate* delegate);
    static void launchPickerWithDelegate(OFFriendPickerDelegate* delegate, const std::string& promptText);
    static void launchPickerWithDelegate(OFFriendPickerDelegate* delegate, const std::string& promptText,
                                         const std::string& mustHaveApplicationId);

    ~OFFriendPickerController() override;

    OFFriendPickerDelegate* delegate() const { return mDelegate; }
    void setDelegate(OFFriendPickerDelegate* delegate);
    const std::string& promptText() const { return mPromptText; }
    void setPromptText(const std::string& text) { mPromptText = text; }
    const std::string& scopedByApplicationId() const { return mScopedByApplicationId; }
    void setScopedByApplicationId(const std::string& id) { mScopedByApplicationId = id; }
    // Not retained: a showing popover keeps itself.
    UIPopoverController* owningPopoverController() const { return mOwningPopoverController; }

    void dismiss();
    void cancel();
    void popoverControllerDidDismissPopover(UIPopoverController* popover) override;
    void _customFailHandler();

    // --- list hooks ----------------------------------------------------------------
    std::string getLeadingCellControllerNameForSection(OFTableSectionDescription*) override { return ""; }
    std::string getTableHeaderControllerName() override { return "PlainTableHeader"; }
    bool usePlainTableSectionHeaders() override { return true; }
    bool allowPagination() override { return false; }
    bool shouldAlwaysShowNavBar() { return true; }
    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    OFInvocation* onFailureInvocation() override;
    UIViewController* getNoDataFoundViewController() override;
    std::string getNoDataFoundMessage() override { return "There are no friends."; }
    void onLeadingCellWasLoaded(OFTableCellHelper* cell, OFTableSectionDescription* section) override;
    void onTableHeaderCreated(UIViewController* header) override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;
    void viewWillAppear(bool animated) override;

private:
    // The delegate as the object it is (retained) and as the protocol.
    Ref<NSObject> mDelegateObject;
    OFFriendPickerDelegate* mDelegate = nullptr;
    std::string mPromptText;
    std::string mScopedByApplicationId;
    UIPopoverController* mOwningPopoverController = nullptr;
};
