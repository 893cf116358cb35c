#pragma once
// A game's leaderboards ("Leaderboard"); a tap opens the chosen one's
// scores ("HighScore"). With a compared player in the stack the list is
// asked for relative to that player.
#include "Foundation/Ref.h"
#include "OFTableSequenceControllerHelper.h"

class OFGameProfilePageInfo;

class OFLeaderboardController : public OFTableSequenceControllerHelper {
    NS_CLASS(OFLeaderboardController, OFTableSequenceControllerHelper)

    bool init() override;
    ~OFLeaderboardController() override;

    OFGameProfilePageInfo* gameProfileInfo() const { return mGameProfileInfo; }
    void setGameProfileInfo(OFGameProfilePageInfo* info);
    bool isComparison() const { return mIsComparison; }

    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    std::string getNoDataFoundMessage() override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;
    void profileUsersChanged(NSObject* user, NSObject* comparedToUser);
    bool supportsComparison() const { return false; }

private:
    Ref<OFGameProfilePageInfo> mGameProfileInfo;
    bool mIsComparison = false;
};
