#pragma once
// The game invitations other players sent to the local player
// ("Invitations"), a page at a time. Asking for a page marks its
// invitations as seen, so the stored unread count drops by those that were
// new. Rows can be deleted (the invitation is ignored); a tap opens the
// invitation's page, and an invitation ignored there makes the list reload
// whenever it shows again.
#include <string>

#include "OFTableSequenceControllerHelper.h"

class OFInvitationsController : public OFTableSequenceControllerHelper {
    NS_CLASS(OFInvitationsController, OFTableSequenceControllerHelper)

    static constexpr const char* kNoDataFoundMessage = "You have no unviewed game invitations at this time.";

    ~OFInvitationsController() override;

    bool reloadOnWillAppear() const { return mReloadOnWillAppear; }

    // --- list hooks ------------------------------------------------------------
    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    void doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) override;
    bool allowEditing() override { return true; }
    bool usePlainTableSectionHeaders() override { return true; }
    std::string getNoDataFoundMessage() override { return kNoDataFoundMessage; }
    void onResourcesDownloaded(OFPaginatedSeries* series) override;
    void onResourceWasDeleted(NSObject* resource) override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // --- own -------------------------------------------------------------------
    // The invitation's page ignored it: the list is stale from now on.
    void notifyInviteIgnored(const std::string& inviteId);
    void _toggleEditing();
    void _updateEditButtonState();

    // How many of a downloaded page's invitations had not been seen.
    static unsigned countUnviewed(OFPaginatedSeries* series);

private:
    bool mReloadOnWillAppear = false;
};
