#pragma once
// A challenge as one recipient received it ("challenges_user"): the result
// they reached, its text, attempts and whether it is done.
#include <string>

#include "Foundation/Ref.h"
#include "OFChallenge.h"
#include "OFResource.h"
#include "OFUser.h"

enum { kChallengeIncomplete = 0, kChallengeResultRecipientWon = 1, kChallengeResultRecipientLost = 2,
       kChallengeResultTie = 3 };

class NSData;
class OFChallengeToUser;
class OFRequestHandle;

class OFChallengeToUserDelegate {
public:
    virtual ~OFChallengeToUserDelegate() = default;
    virtual void didCompleteChallenge(OFChallengeToUser*) {}
    virtual void didFailCompleteChallenge(OFChallengeToUser*) {}
    virtual void didRejectChallenge(OFChallengeToUser*) {}
    virtual void didFailRejectChallenge(OFChallengeToUser*) {}
};

class OFChallengeToUser : public OFResource {
    NS_CLASS(OFChallengeToUser, OFResource)

    static std::string getResourceName() { return "challenges_user"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "vuzovedev_challenge_to_user_discovered"; }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    OFChallenge* getChallenge() const { return mChallenge; }
    void setChallenge(OFChallenge* v) { mChallenge = v; }
    OFUser* getRecipient() const { return mRecipient; }
    void setRecipient(OFUser* v) { mRecipient = v; }
    int result() const { return mResult; }
    void setResult(int v) { mResult = v; }
    // "win", "lose", "tie"; any other text leaves the result as it is.
    void setResultFromString(const std::string& v);
    std::string getResultAsString() const;
    const std::string& resultDescription() const { return mResultDescription; }
    void setResultDescription(const std::string& v) { mResultDescription = v; }
    unsigned attempts() const { return mAttempts; }
    void setNumAttempts(const std::string& v) { mAttempts = static_cast<unsigned>(intFromString(v)); }
    std::string getNumAttemptsAsString() const { return std::to_string(mAttempts); }
    // Any completion time reads as completed.
    bool isCompleted() const { return mIsCompleted; }
    void setIsCompleted(bool v) { mIsCompleted = v; }
    void setIsCompletedFromString(const std::string& v) { mIsCompleted = boolFromString(v); }
    std::string getIsCompletedAsString() const { return mIsCompleted ? "1" : "0"; }
    bool hasBeenViewed() const { return mHasBeenViewed; }
    void setHasBeenViewed(const std::string& v) { mHasBeenViewed = boolFromString(v); }
    std::string getHasBeenViewedAsString() const { return mHasBeenViewed ? "1" : "0"; }
    bool hasDecrementedChallengeCount() const { return mHasDecrementedChallengeCount; }
    void setHasDecrementedChallengeCount(bool v) { mHasDecrementedChallengeCount = v; }

    // The icon of a result, "" for none.
    static std::string getChallengeResultIconName(int result);
    // The result text with the recipient put in for "%@": their name, or
    // "You" for the local player or no recipient. Only "%@" is replaced: the
    // text comes from the server and is never used as a format.
    std::string formattedResultDescription() const;

    // --- the game's side: one delegate for the process; clearing it cancels
    // the class's requests ---------------------------------------------------
    // Stores and submits a win, loss or tie; kChallengeIncomplete is refused
    // (logged, nullptr).
    OFRequestHandle* completeWithResult(int result);
    OFRequestHandle* reject();
    // After completeWithResult: the completed screen, or for a won
    // multi-attempt challenge the screen to challenge others with the result.
    void displayCompletionWithData(NSData* resultData, const std::string& reChallengeDescription);
    bool writeToFile(const std::string& path);
    static OFChallengeToUser* readFromFile(const std::string& path);
    static void setDelegate(OFChallengeToUserDelegate* delegate);
    static OFChallengeToUserDelegate* delegate();
    void _completeSuccess();
    void _completeFailure();
    void _rejectSuccess();
    void _rejectFailure();

private:
    Ref<OFChallenge> mChallenge;
    Ref<OFUser> mRecipient;
    int mResult = kChallengeIncomplete;
    std::string mResultDescription;
    unsigned mAttempts = 0;
    bool mIsCompleted = false;
    bool mHasBeenViewed = false;
    bool mHasDecrementedChallengeCount = false;
};
