#pragma once
// The contacts picker's header ("SelectContactsToInviteHeader"): the button
// that opens the people picker as the root's modal (inside the dashboard on
// the large screen). The person's picked e-mail address or phone number goes to
// the list as a contact, named by the person's names or, without any, by the
// value itself.
#include <string>

#include "ABPeoplePickerNavigationControllerDelegate.h"
#include "Foundation/Ref.h"
#include "OFTableControllerHeader.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"

class OFSelectContactsToInviteController;

class OFSelectContactsToInviteHeaderController : public UIViewController,
                                                 public OFTableControllerHeader,
                                                 public ABPeoplePickerNavigationControllerDelegate {
    NS_CLASS(OFSelectContactsToInviteHeaderController, UIViewController)

    ~OFSelectContactsToInviteHeaderController() override;

    // The name a picked value is listed under.
    static std::string contactName(const ABPerson& person, const std::string& pickedValue);

    void addContact();
    OFSelectContactsToInviteController* contactInviteController() const { return mContactInviteController; }
    // Not retained (the list holds its header).
    void setContactInviteController(OFSelectContactsToInviteController* list);
    UIButton* addContactButton() const { return mAddContactButton; }
    UILabel* addContactLabel() const { return mAddContactLabel; }

    bool peoplePickerShouldContinueAfterSelectingPerson(ABPeoplePickerNavigationController*, const ABPerson&) override {
        return true;
    }
    bool peoplePickerShouldContinueAfterSelectingPersonProperty(ABPeoplePickerNavigationController* picker,
                                                                const ABPerson& person, ABPropertyID property,
                                                                ABMultiValueIdentifier identifier) override;
    void peoplePickerDidCancel(ABPeoplePickerNavigationController* picker) override;
    void resizeView(UIView* view) override;

private:
    void dismissPicker();

    Ref<UIImageView> mAddContactIcon;
    Ref<UILabel> mAddContactLabel;
    Ref<UIButton> mAddContactButton;
    // Not retained: the list holds this header.
    OFSelectContactsToInviteController* mContactInviteController = nullptr;
};
