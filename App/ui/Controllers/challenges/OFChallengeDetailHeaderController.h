#pragma once
// The detail screen's header ("ChallengeDetailHeader", loaded with the
// detail screen as its owner): the challenge in its speech-bubble frame and,
// for a received challenge of this game not yet completed, the start button
// (its action is the detail screen's acceptChallenge:).
#include "Foundation/Ref.h"
#include "OFTableControllerHeader.h"
#include "UIKit/UIViewController.h"

class OFChallengeDetailController;
class OFChallengeDetailFrame;
class OFChallengeToUser;
class UIButton;

class OFChallengeDetailHeaderController : public UIViewController, public OFTableControllerHeader {
    NS_CLASS(OFChallengeDetailHeaderController, UIViewController)

    ~OFChallengeDetailHeaderController() override;
    void viewDidLoad() override;
    // Shows the detail screen's record (the record given says only that one
    // arrived) and sizes the header to what it shows.
    void setChallengeToUser(OFChallengeToUser* challenge);
    void resizeView(UIView* tableView) override;
    void _challengeDefinitionDownloadFailed();

    UIButton* startChallengeButton() const { return mStartChallengeButton; }
    OFChallengeDetailFrame* challengeDescriptionContainer() const { return mChallengeDescriptionContainer; }
    OFChallengeDetailController* challengeDetailController() const { return mChallengeDetailController; }

private:
    // The bottom edge, in the header's coordinates, of the start button when
    // shown, else of the frame's speech bubble (or of the whole frame).
    float contentBottom(bool bubbleOnly) const;

    Ref<UIButton> mStartChallengeButton;
    Ref<OFChallengeDetailFrame> mChallengeDescriptionContainer;
    OFChallengeDetailController* mChallengeDetailController = nullptr;
};
