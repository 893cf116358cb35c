#pragma once
// The player's settings ("UserSetting"): the on/off settings and the rows
// that open another screen, in the titled sections the server sends, read
// afresh each time the screen shows. The navigation bar's Logout button asks
// first with a sheet; a rotation of the dashboard closes that sheet as if
// cancelled.
#include <string>

#include "Foundation/Ref.h"
#include "OFTableSequenceControllerHelper.h"

class NSNotification;
class OFTableSectionDescription;
class UIActionSheet;

class OFUserSettingController : public OFTableSequenceControllerHelper {
    NS_CLASS(OFUserSettingController, OFTableSequenceControllerHelper)

    static constexpr const char* kNoDataFoundMessage = "There are no settings available right now";
    static constexpr const char* kLogoutPrompt = "Logging out will disable all Rivor features.  Are you sure?";

    ~OFUserSettingController() override;

    // --- list hooks ------------------------------------------------------------
    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    bool usePlainTableSectionHeaders() override { return true; }
    bool shouldAlwaysRefreshWhenShown() override { return true; }
    bool allowPagination() override { return false; }
    std::string getNoDataFoundMessage() override { return kNoDataFoundMessage; }
    void _onDataLoaded(OFPaginatedSeries* series, bool incremental) override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;
    void actionSheetDidDismissWithButtonIndex(UIActionSheet* sheet, int buttonIndex) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // --- own -------------------------------------------------------------------
    void logout();
    void _logoutNow();
    void orientationDidChange(NSNotification* notification);
    // Takes every object of that name out of the section's page, with its
    // open-row entry.
    static void removeSettingNamed(const std::string& name, OFTableSectionDescription* section);
    UIActionSheet* logoutSheet() const { return mLogoutSheet; }

private:
    Ref<UIActionSheet> mLogoutSheet;
    bool mObservingOrientation = false;
};
