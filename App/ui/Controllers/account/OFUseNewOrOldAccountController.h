#pragma once
// "Choose Account": the accounts known on this device, one "User" row each.
// A tap logs the device in as that player; the footer's button opens the
// e-mail login for an account not listed. On the phone a few rows fill the
// screen, so the footer stays pinned under the list instead of after it.
#include "Foundation/Ref.h"
#include "OFTableSequenceControllerHelper.h"

class UIButton;
class UIView;

class OFUseNewOrOldAccountController : public OFTableSequenceControllerHelper {
    NS_CLASS(OFUseNewOrOldAccountController, OFTableSequenceControllerHelper)

    ~OFUseNewOrOldAccountController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    void doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) override;
    bool usePlainTableSectionHeaders() override { return false; }
    std::string getTableHeaderViewName() override { return "UseNewOrOldAccountHeader"; }
    void onTableHeaderCreated(UIViewController* header) override;
    UIView* getBackgroundView() override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;

    void clickedUseOld();
    void onBootstrapDone(NSObject* ignored);
    void onBootstrapFailed(NSObject* ignored);
    void onLoginCancelled();

    UIView* footerView() const { return mFooterView; }
    UIButton* footerButton() const { return mFooterButton; }

private:
    void showFooter();
    float contentWidth();
    Ref<UIView> mHeaderView;
    Ref<UIView> mFooterView;
    Ref<UIButton> mFooterButton;
};
