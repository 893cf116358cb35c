#pragma once
// The result of a finished challenge ("CompletedChallengeHeader"): the
// challenge in its speech-bubble frame and one action button. Above the send
// screen, for a won multi-attempt challenge, the button sends the result
// back as a challenge to the checked friends (the challenger checked first);
// alone, it is "Try Again" for a multi-attempt challenge and "OK" for a
// one-shot one, with the message field hidden.
#include <string>

#include "Foundation/Ref.h"
#include "OFTableControllerHeader.h"
#include "OFViewController.h"

class OFChallengeDetailFrame;
class OFChallengeToUser;
class OFDefaultTextField;
class OFSendChallengeController;
class UIButton;
class UILabel;

class OFCompletedChallengeHeaderController : public OFViewController, public OFTableControllerHeader {
    NS_CLASS(OFCompletedChallengeHeaderController, OFViewController)

    ~OFCompletedChallengeHeaderController() override;
    void setChallenge(OFChallengeToUser* challenge);
    void resizeView(UIView* tableView) override;
    void onActionButtonPressed();
    void tryAgainPressed();
    void cancel();

    OFChallengeDetailFrame* challengeDescriptionContainer() const { return mChallengeDescriptionContainer; }
    UIButton* actionButton() const { return mActionButton; }
    OFDefaultTextField* userMessageTextField() const { return mUserMessageTextField; }
    UILabel* personalMessageLabel() const { return mPersonalMessageLabel; }
    OFSendChallengeController* sendChallengeController() const { return mSendChallengeController; }
    void setSendChallengeController(OFSendChallengeController* c) { mSendChallengeController = c; }
    NSObject* actionTarget() const { return mActionTarget; }
    const std::string& actionSelector() const { return mActionSelector; }

private:
    Ref<OFChallengeDetailFrame> mChallengeDescriptionContainer;
    Ref<UIButton> mActionButton;
    Ref<OFDefaultTextField> mUserMessageTextField;
    Ref<UILabel> mPersonalMessageLabel;
    OFSendChallengeController* mSendChallengeController = nullptr;
    NSObject* mActionTarget = nullptr;
    std::string mActionSelector;
};
