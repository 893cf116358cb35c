#pragma once
// The developer's newsletter ("NewsLetter"): one switch that subscribes the
// player to e-mail news from the game's developer. Subscribing needs an
// e-mail login; a player without one is offered to create it first, and the
// subscription completes when the player comes back with one.
#include "Foundation/Ref.h"
#include "OFViewController.h"
#include "UIKit/UIActionSheet.h"

class NSObject;
class UILabel;
class UISwitch;

class OFNewsLetterController : public OFViewController, public UIActionSheetDelegate {
    NS_CLASS(OFNewsLetterController, OFViewController)

    ~OFNewsLetterController() override;

    UILabel* summaryLabel() const { return mSummaryLabel; }
    UILabel* descriptionLabel() const { return mDescriptionLabel; }
    UISwitch* subscriptionSwitch() const { return mSubscriptionSwitch; }
    bool securingAccount() const { return mSecuringAccount; }

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void doServerAction();
    void onRetrievedSetting(NSObject* resources);
    void onFailedRetrievingSetting();
    // The switch's action.
    void subscriptionChanged();
    void setSubscriptionState(bool subscribed);
    void onSubscriptionChanged(NSObject* resources);
    void onSubscriptionFailedToChange();

    void actionSheetClickedButtonAtIndex(UIActionSheet* sheet, int buttonIndex) override;

private:
    // The game the stack is about: its context's id ("" for the client's own game).
    std::string getClientApplicationId() const;

    Ref<UILabel> mSummaryLabel;
    Ref<UILabel> mDescriptionLabel;
    Ref<UISwitch> mSubscriptionSwitch;
    bool mSecuringAccount = false;
};
