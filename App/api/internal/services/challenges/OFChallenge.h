#pragma once
// One challenge as sent ("challenge"): its type, who sent it, its texts and
// where its game data can be fetched.
#include <string>
#include <vector>

#include "Foundation/NSData.h"
#include "Foundation/Ref.h"
#include "OFChallengeDefinition.h"
#include "OFResource.h"
#include "OFUser.h"

class NSArray;
class OFChallenge;
class OFChallengeToUser;
class OFRequestHandle;

class OFChallengeSendDelegate {
public:
    virtual ~OFChallengeSendDelegate() = default;
    virtual void didSendChallenge(OFChallenge*) {}
    virtual void didFailSendChallenge(OFChallenge*) {}
    virtual void didDownloadChallengeData(NSData*, OFChallenge*) {}
    virtual void didFailDownloadChallengeData(OFChallenge*) {}
};

class OFChallenge : public OFResource {
    NS_CLASS(OFChallenge, OFResource)

    static std::string getResourceName() { return "challenge"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "vuzovedev_challenge_discovered"; }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    bool initWithDefinition(OFChallengeDefinition* definition, const std::string& description, NSData* data);

    OFChallengeDefinition* getChallengeDefinition() const { return mDefinition; }
    void setChallengeDefinition(OFChallengeDefinition* v) { mDefinition = v; }
    OFUser* getChallenger() const { return mChallenger; }
    void setChallenger(OFUser* v) { mChallenger = v; }
    const std::string& challengeDescription() const { return mDescription; }
    void setChallengeDescription(const std::string& v) { mDescription = v; }
    const std::string& userMessage() const { return mUserMessage; }
    void setUserMessage(const std::string& v) { mUserMessage = v; }
    const std::string& challengeDataUrl() const { return mDataUrl; }
    void setDataUrl(const std::string& v) { mDataUrl = v; }
    const std::string& hiddenText() const { return mHiddenText; }
    void setHiddenText(const std::string& v) { mHiddenText = v; }
    NSData* challengeData() const { return mData; }

    // NO without data to fetch: no URL, "" or the server's "/empty.blob".
    bool usesChallengeData() const;

    // --- the game's side: one delegate for the process; clearing it cancels
    // the class's requests ---------------------------------------------------
    // To the given user ids, answering `answered` when given.
    OFRequestHandle* sendChallenge(const std::vector<std::string>& userIds, OFChallengeToUser* answered);
    // Lets the player pick the recipients on the send screen.
    void displayAndSendChallenge();
    OFRequestHandle* downloadChallengeData();
    static void setDelegate(OFChallengeSendDelegate* delegate);
    static OFChallengeSendDelegate* delegate();
    void _sendChallengeSuccess();
    void _sendChallengeFailure();
    void _downloadChallengeDataSuccess(NSData* data);
    void _downloadChallengeDataFailure();

private:
    Ref<OFChallengeDefinition> mDefinition;
    Ref<OFUser> mChallenger;
    std::string mDescription, mUserMessage, mDataUrl, mHiddenText;
    Ref<NSData> mData;
};
