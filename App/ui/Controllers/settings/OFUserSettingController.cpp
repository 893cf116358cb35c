/*
 * Lists the settings sections, filters them as they arrive, opens the screen behind a tapped row
 * and runs the logout question. Loaded data passes through _onDataLoaded, which drops the hidden
 * rows before the base class takes the series. Logout goes from the bar button to a sheet, and the
 * sheet's dismissal decides whether _logoutNow runs. The sheet is held in a field while it is up,
 * and rotation is observed between appearing and disappearing.
 */
#include "OFUserSettingController.h"

#include "Foundation/NSMutableArray.h"
#include "Foundation/NSNotification.h"
#include "Foundation/NSNotificationCenter.h"
#include "OFFacebookAccountLoginController.h"
#include "OFHttpCredentialsCreateController.h"
#include "OFPaginatedSeries.h"
#include "OFSession.h"
#include "OFTableSectionDescription.h"
#include "OFTwitterAccountLoginController.h"
#include "OFUserSetting.h"
#include "OFUserSettingPushController.h"
#include "OFUserSettingService.h"
#include "OFVuzoVedevAccountLoginController.h"
#include "UIKit/UIActionSheet.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "VuzoVedev+NSNotification.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFUserSettingController, OFTableSequenceControllerHelper,
    cls.method("logout", &OFUserSettingController::logout);
    cls.method("_logoutNow", &OFUserSettingController::_logoutNow);
    cls.method("orientationDidChange:", &OFUserSettingController::orientationDidChange);
)

namespace {
// Rows the client offers elsewhere, by the section that lists them too.
struct HiddenRow {
    const char* section;
    const char* name;
};
// Section title and row name must both match exactly, case included; a row of the same name under
// another section stays.
constexpr HiddenRow kHiddenRows[] = {
    {"Twitter Permissions", "Stream Integration"},
    {"Facebook Permissions", "News Feed Integration"},
};

// Objects that are not an OFUserSetting give an empty name, so rows that open a screen do not
// match a hidden name.
std::string nameOf(NSObject* object) {
    if (auto* setting = dynamic_cast<OFUserSetting*>(object)) return setting->name();
    return "";
}

// The screens that link a credential, and so take the "adding another
// credential" mode when a settings row opens them.
bool linksACredential(UIViewController* screen) {
    return dynamic_cast<OFFacebookAccountLoginController*>(screen) ||
           dynamic_cast<OFTwitterAccountLoginController*>(screen) ||
           dynamic_cast<OFHttpCredentialsCreateController*>(screen);
}
}  // namespace

// Covers a controller destroyed without viewWillDisappear, or with its sheet still up: neither the
// notification center nor the sheet may keep a pointer to it.
OFUserSettingController::~OFUserSettingController() {
    if (mObservingOrientation) NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (mLogoutSheet && mLogoutSheet->delegate() == this) mLogoutSheet->setDelegate(nullptr);
}

void OFUserSettingController::populateResourceControllerMap(OFResourceControllerMap& map) {
    map[OFUserSetting::staticClass()] = "UserSetting";
    map[OFUserSettingPushController::staticClass()] = "UserSettingAction";
}

NSObject* OFUserSettingController::getService() { return OFUserSettingService::sharedInstance(); }

void OFUserSettingController::doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) {
    OFUserSettingService::getIndex(success, failure);
}

void OFUserSettingController::removeSettingNamed(const std::string& name, OFTableSectionDescription* section) {
    if (!section || !section->page()) return;
    NSMutableArray* objects = section->page()->objects();
    if (!objects) return;
    // From the end, so the indexes still to visit stay put. The open-row
    // entries go with their objects, where there are entries.
    for (unsigned i = objects->count(); i-- > 0;) {
        // With A, X, X, B and the name X, the loop passes B, removes index 2, then index 1, then
        // passes A. Counting upwards would skip the second X after it moved into the first one's
        // place.
        if (nameOf(objects->objectAtIndex(i)) != name) continue;
        objects->removeObjectAtIndex(i);
        if (i < section->expandedViews().size()) section->removeExpandedView(i);
    }
}

void OFUserSettingController::_onDataLoaded(OFPaginatedSeries* series, bool incremental) {
    if (series)
        for (NSObject* object : *series) {
            auto* section = dynamic_cast<OFTableSectionDescription*>(object);
            if (!section) continue;
            for (const HiddenRow& hidden : kHiddenRows)
                if (section->title() == hidden.section) removeSettingNamed(hidden.name, section);
        }
    // The base class gets the series after filtering, and a null series is handed on unchanged.
    OFTableSequenceControllerHelper::_onDataLoaded(series, incremental);
}

void OFUserSettingController::onCellWasClicked(NSObject* resource, NSIndexPath*) {
    auto* row = dynamic_cast<OFUserSettingPushController*>(resource);
    if (!row) return;
    UIViewController* screen = row->getController();
    UINavigationController* navigation = navigationController();
    if (!screen || !navigation) return;
    // The cast is unchecked, so a class added to linksACredential must derive from
    // OFAccountSetupBaseController. Both modes are set before the push so that the screen has them
    // when it appears.
    if (linksACredential(screen))
        static_cast<OFAccountSetupBaseController*>(screen)->setAddingAdditionalCredential(true);
    else if (auto* login = dynamic_cast<OFVuzoVedevAccountLoginController*>(screen))
        login->setHideIntroFlowSpacer(true);
    navigation->pushViewController(screen, true);
}

void OFUserSettingController::viewDidLoad() {
    OFTableSequenceControllerHelper::viewDidLoad();
    setTitle("Settings");
    navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::titled("Logout", UIBarButtonItemStyleBordered, this, sel("logout")));
}

void OFUserSettingController::viewWillAppear(bool animated) {
    OFTableSequenceControllerHelper::viewWillAppear(animated);
    // The flag keeps a repeated viewWillAppear from registering twice, which would deliver each
    // rotation twice.
    if (!mObservingOrientation) {
        NSNotificationCenter::defaultCenter()->addObserver(this, sel("orientationDidChange:"),
                                                           OFNSNotificationDashboardOrientationChanged, nullptr);
        mObservingOrientation = true;
    }
}

void OFUserSettingController::viewWillDisappear(bool animated) {
    if (mObservingOrientation) {
        NSNotificationCenter::defaultCenter()->removeObserver(this, OFNSNotificationDashboardOrientationChanged,
                                                              nullptr);
        mObservingOrientation = false;
    }
    OFTableSequenceControllerHelper::viewWillDisappear(animated);
}

void OFUserSettingController::logout() {
    if (mLogoutSheet) {
        // One question at a time: a sheet still up is the one to answer.
        if (mLogoutSheet->isVisible()) return;
        // A sheet that is no longer visible but still held is detached first, so a late dismissal
        // from it cannot reach this controller after the new sheet takes its place.
        mLogoutSheet->setDelegate(nullptr);
        mLogoutSheet = nullptr;
    }
    mLogoutSheet = UIActionSheet::sheetWithTitle(kLogoutPrompt, this, "Cancel", "Logout", {});
    mLogoutSheet->showInView(VuzoVedev::getTopLevelView());
}

void OFUserSettingController::_logoutNow() {
    if (OFSession* session = VuzoVedev::session()) session->logoutUser();
    VuzoVedev::dismissDashboard();
}

void OFUserSettingController::orientationDidChange(NSNotification*) {
    // Dismissing with the cancel index makes the dismissal handler see an answer other than
    // Logout, so a rotation does not log the player out.
    if (mLogoutSheet && mLogoutSheet->isVisible())
        mLogoutSheet->dismissWithClickedButtonIndex(mLogoutSheet->cancelButtonIndex(), false);
}

// Sheets other than the logout sheet belong to the base class and are passed on to it.
void OFUserSettingController::actionSheetDidDismissWithButtonIndex(UIActionSheet* sheet, int buttonIndex) {
    if (!sheet || sheet != mLogoutSheet.get()) {
        OFTableSequenceControllerHelper::actionSheetDidDismissWithButtonIndex(sheet, buttonIndex);
        return;
    }
    // Clearing the field may drop the last reference to the sheet, whose destructive index is
    // still read below, and logging out may release this controller. Both are therefore held until
    // the method returns.
    Ref<OFUserSettingController> keep(this);
    Ref<UIActionSheet> held(sheet);
    sheet->setDelegate(nullptr);
    mLogoutSheet = nullptr;
    if (buttonIndex == sheet->destructiveButtonIndex()) _logoutNow();
}
