#pragma once
// The social post's text ("SendSocialNotificationSubmitText"): the caller's
// fixed text, the message field the player types into (within what is left
// of the post's 120 characters) and the post's picture.
#include <string>

#include "Foundation/Ref.h"
#include "OFImageView.h"
#include "OFTableCellHelper.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"

class OFSendSocialNotificationController;

class OFSendSocialNotificationSubmitTextCell : public OFTableCellHelper, public UITextFieldDelegate {
    NS_CLASS(OFSendSocialNotificationSubmitTextCell, OFTableCellHelper)

    // The whole post: the fixed text and the message together.
    static constexpr unsigned kPostBudget = 120;
    static constexpr unsigned kDefaultMessageCharacters = 20;

    ~OFSendSocialNotificationSubmitTextCell() override;
    void awakeFromNib() override;

    OFImageView* gameIcon() const { return mGameIcon; }
    UILabel* prePopulatedText() const { return mPrePopulatedText; }
    UITextField* message() const { return mMessage; }
    unsigned maxMessageCharacters() const { return mMaxMessageCharacters; }
    void setMaxMessageCharacters(unsigned count) { mMaxMessageCharacters = count; }
    OFSendSocialNotificationController* sendSocialNotificationController() const { return mController; }
    void setSendSocialNotificationController(OFSendSocialNotificationController* controller);

    // Asks the server where the game's image of that name is; the game's
    // icon when it knows none.
    void setSocialNotificationImageName(const std::string& name);
    void setDefaultImageName(const std::string& name);
    void setIconUrl(const std::string& url);
    void _getSocialNotificationImageSuccess(NSObject* series);
    void _getSocialNotificationImageFailure();

    bool textFieldShouldReturn(UITextField* field) override;
    // Refuses any change that would leave the message longer than its budget,
    // wherever it happens (typing, a paste, a replaced selection).
    bool textFieldShouldChangeCharactersInRange(UITextField* field, NSRange range,
                                                const std::string& replacement) override;

private:
    Ref<OFImageView> mGameIcon;
    Ref<UILabel> mPrePopulatedText;
    Ref<UITextField> mMessage;
    unsigned mMaxMessageCharacters = kDefaultMessageCharacters;
    // Not retained: the screen owns this cell.
    OFSendSocialNotificationController* mController = nullptr;
};
