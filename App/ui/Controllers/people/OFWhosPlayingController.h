#pragma once
// The friends of a player who play a game ("WhosPlaying"), with their score
// in it. Empty with networks not linked yet: the import message in its place.
#include <string>

#include "OFTableSequenceControllerHelper.h"

class OFWhosPlayingController : public OFTableSequenceControllerHelper {
    NS_CLASS(OFWhosPlayingController, OFTableSequenceControllerHelper)

    static constexpr const char* kNoDataFoundMessage =
        "None of your friends have played this game.  Why don't you tell them about it?";

    ~OFWhosPlayingController() override;

    // Set by the game's page before the push; an empty id means the running
    // game, an empty user id the local player.
    const std::string& applicationName() const { return mApplicationName; }
    void setApplicationName(const std::string& v) { mApplicationName = v; }
    const std::string& applicationId() const { return mApplicationId; }
    void setApplicationId(const std::string& v) { mApplicationId = v; }
    const std::string& applicationIconUrl() const { return mApplicationIconUrl; }
    void setApplicationIconUrl(const std::string& v) { mApplicationIconUrl = v; }
    const std::string& userId() const { return mUserId; }
    void setUserId(const std::string& v) { mUserId = v; }

    void populateResourceControllerMap(OFResourceControllerMap& map) override;
    NSObject* getService() override;
    void doIndexActionOnSuccessInvocation(OFInvocation* success, OFInvocation* failure) override;
    void doIndexActionWithPage(unsigned page, OFInvocation* success, OFInvocation* failure) override;
    bool usePlainTableSectionHeaders() override { return true; }
    UIView* createPlainTableSectionHeader(long section) override;
    std::string getNoDataFoundMessage() override { return kNoDataFoundMessage; }
    UIViewController* getNoDataFoundViewController() override;
    void onCellWasClicked(NSObject* resource, NSIndexPath* indexPathInTable) override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void friendPresenceDidChange(NSObject* notification);

private:
    std::string mApplicationName;
    std::string mApplicationId;
    std::string mApplicationIconUrl;
    std::string mUserId;
    bool mObservingPresence = false;
};
