#pragma once
// The send screen's header ("SendChallengeHeader", loaded with the send
// screen as its owner): the challenge type's icon and title, the
// challenge's text, the message field and the send button, and for games
// that can make a stronger challenge, a button for that. It asks for the
// type when it loads and keeps itself and the send screen alive until the
// answer; "Loading..." until then.
#include "Foundation/Ref.h"
#include "OFTableControllerHeader.h"
#include "UIKit/UIViewController.h"

class OFChallengeDefinition;
class OFDefaultTextField;
class OFImageView;
class OFSendChallengeController;
class UIButton;
class UILabel;

class OFSendChallengeHeaderController : public UIViewController, public OFTableControllerHeader {
    NS_CLASS(OFSendChallengeHeaderController, UIViewController)

    ~OFSendChallengeHeaderController() override;
    void awakeFromNib() override;
    void viewDidLoad() override;
    void setChallenge(OFChallengeDefinition* definition);
    void resizeView(UIView* tableView) override;
    bool allowCreateStrongerChallenge();
    void createStrongerChallenge();
    void cancel();
    void _newChallengeDefinitionDownloaded(NSObject* page);
    void _challengeDefinitionDownloadFailed();

    UILabel* titleLabel() const { return mTitleLabel; }
    UILabel* descriptionLabel() const { return mDescriptionLabel; }
    UIButton* sendChallengeButton() const { return mSendChallengeButton; }
    OFImageView* challengeIconImageView() const { return mChallengeIconImageView; }
    UIView* descriptionContainer() const { return mDescriptionContainer; }
    OFDefaultTextField* userMessageTextField() const { return mUserMessageTextField; }
    UIButton* tryAgainButton() const { return mTryAgainButton; }
    OFSendChallengeController* sendChallengeController() const { return mSendChallengeController; }
    bool finishedDownloadingChallenge() const { return mFinishedDownloadingChallenge; }
    bool isKeptAlive() const { return mSelfRetainer; }

private:
    void releaseRetainers();

    Ref<UILabel> mTitleLabel, mDescriptionLabel;
    Ref<UIButton> mSendChallengeButton, mTryAgainButton;
    Ref<OFImageView> mChallengeIconImageView;
    Ref<UIView> mDescriptionContainer;
    Ref<OFDefaultTextField> mUserMessageTextField;
    OFSendChallengeController* mSendChallengeController = nullptr;
    Ref<NSObject> mSelfRetainer, mParentRetainer;
    bool mFinishedDownloadingChallenge = false;
};
