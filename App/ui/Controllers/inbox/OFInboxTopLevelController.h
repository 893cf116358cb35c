#pragma once
// The player's message centre ("InboxTopLevel"): three rows, invitations,
// IM conversations and starred forum threads, each with the unread count
// the client keeps for it. A count notification changes only its own row.
#include <string>

#include "OFTableStaticControllerHelper.h"

class NSNotification;
class OFFanClubCell;

class OFInboxTopLevelController : public OFTableStaticControllerHelper {
    NS_CLASS(OFInboxTopLevelController, OFTableStaticControllerHelper)

    static constexpr int kInvitationsRow = 0;
    static constexpr int kIMConversationsRow = 1;
    static constexpr int kForumPostsRow = 2;

    ~OFInboxTopLevelController() override;

    NSMutableArray* buildTableSectionDescriptions() override;
    void createCell(NSMutableArray* cells, const std::string& title, const std::string& iconName, int badgeValue,
                    const std::string& createSelector);
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;
    std::string getNoDataFoundMessage() override { return ""; }
    void viewDidLoad() override;

    // The rows' screens.
    UIViewController* onInvitations();
    UIViewController* onIMConversations();
    UIViewController* onForumPosts();

    void _somethingHappened(NSNotification* notification);
    // The row's cell, or nullptr past the rows.
    OFFanClubCell* rowCell(int row) const;

private:
    bool mObserving = false;
};
