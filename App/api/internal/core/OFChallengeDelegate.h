#pragma once
// What the game may register as its challenge delegate (OFDelegatesContainer,
// an NSObject that also derives from this; VuzoVedev::getChallengeDelegate
// answers it): told when the player starts a
// received challenge, sends challenges or closes the challenge screens. Every
// method is optional; the delegate says which ones it has with implements(),
// and the screens call only those.
class NSData;
class OFChallengeToUser;

class OFChallengeDelegate {
public:
    enum Method {
        kUserLaunchedChallenge,
        kUserRestartedChallenge,
        kUserRestartedCreateChallenge,
        kCreateStrongerChallenge,
        kUserSentChallenges,
        kSendChallengeScreenClosed,
        kCompletedChallengeScreenClosed,
    };
    virtual ~OFChallengeDelegate() = default;
    virtual bool implements(Method method) const {
        (void)method;
        return false;
    }

    // The player started a received challenge; the data is nil for a challenge without any.
    virtual void userLaunchedChallenge(OFChallengeToUser* challenge, NSData* challengeData) {
        (void)challenge, (void)challengeData;
    }
    virtual void userRestartedChallenge() {}
    virtual void userRestartedCreateChallenge() {}
    virtual void createStrongerChallenge() {}
    virtual void userSentChallenges() {}
    virtual void sendChallengeScreenClosed() {}
    virtual void completedChallengeScreenClosed() {}
};
