#pragma once
// The system's people picker: the address book's persons by name, then the
// chosen person's values of the displayed properties, in that order. Cancel
// on the first screen and every pick go to the delegate. Main thread only.
#include <vector>

#include "ABPeoplePickerNavigationControllerDelegate.h"
#include "UIKit/UINavigationController.h"

class ABPeoplePickerNavigationController : public UINavigationController {
    NS_CLASS(ABPeoplePickerNavigationController, UINavigationController)

    // Reads the book as it is now; the first screen lists its persons.
    bool init() override;

    // Not retained.
    ABPeoplePickerNavigationControllerDelegate* peoplePickerDelegate() const { return mDelegate; }
    void setPeoplePickerDelegate(ABPeoplePickerNavigationControllerDelegate* delegate) { mDelegate = delegate; }
    // Which multi-value properties the person's screen lists (e-mail, phone);
    // by default both, e-mail first.
    const std::vector<ABPropertyID>& displayedProperties() const { return mDisplayedProperties; }
    void setDisplayedProperties(const std::vector<ABPropertyID>& properties) { mDisplayedProperties = properties; }

    // Called by its screens.
    void personWasPicked(const ABPerson& person);
    void valueWasPicked(const ABPerson& person, ABPropertyID property, ABMultiValueIdentifier identifier);
    void cancel();

private:
    ABPeoplePickerNavigationControllerDelegate* mDelegate = nullptr;
    std::vector<ABPropertyID> mDisplayedProperties{kABPersonEmailProperty, kABPersonPhoneProperty};
};
