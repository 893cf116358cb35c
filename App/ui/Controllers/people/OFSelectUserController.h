#pragma once
// The list inside the device-accounts widget: the accounts the server knows
// for this device, under a "Device Users" title unless the widget hides it;
// a tap picks one, a swipe removes one from the device (after asking).
#include "Foundation/Ref.h"
#include "OFTableSequenceControllerHelper.h"

class NSArray;
class OFSelectUserWidget;

class OFSelectUserController : public OFTableSequenceControllerHelper {
    NS_CLASS(OFSelectUserController, OFTableSequenceControllerHelper)

    static constexpr const char* kSectionTitle = "Device Users";
    static constexpr const char* kRemovePath = "users/remove_from_device.xml";

    ~OFSelectUserController() override;

    // Not retained; the widget clears it when it goes.
    OFSelectUserWidget* owner() const { return mOwner; }
    void setOwner(OFSelectUserWidget* owner) { mOwner = owner; }

    void replaceUsers(NSArray* users);

    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    bool allowPagination() override { return false; }
    void _onDataLoaded(OFPaginatedSeries* series, bool incremental) override;
    bool usePlainTableSectionHeaders() override;
    UIView* createPlainTableSectionHeader(long section) override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;
    std::string getNoDataFoundMessage() override { return ""; }

    bool allowEditing() override;
    bool shouldConfirmResourceDeletion() override { return true; }
    std::string getResourceDeletePromptText(NSObject* resource) override;
    std::string getResourceDeleteCancelText() override { return "Cancel"; }
    std::string getResourceDeleteConfirmText() override { return "Remove"; }
    void onResourceWasDeleted(NSObject* resource) override;

    // The widget has no navigation controller: the overlay is the list's own.
    void showLoadingScreen() override;
    void hideLoadingScreen() override;
    UIView* loadingView() const { return mLoadingView; }

private:
    bool headerHidden() const;

    Ref<UIView> mLoadingView;
    OFSelectUserWidget* mOwner = nullptr;
};
