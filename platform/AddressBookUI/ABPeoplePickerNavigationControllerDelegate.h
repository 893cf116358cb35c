#pragma once
// What the people picker asks of the screen that opened it. The picker does
// not close itself: the delegate dismisses it.
#include "ABAddressBook.h"

class ABPeoplePickerNavigationController;

class ABPeoplePickerNavigationControllerDelegate {
public:
    virtual ~ABPeoplePickerNavigationControllerDelegate() = default;
    // YES shows the person's e-mail addresses and phone numbers.
    virtual bool peoplePickerShouldContinueAfterSelectingPerson(ABPeoplePickerNavigationController* picker,
                                                                const ABPerson& person) = 0;
    // One value picked; YES would let the picker act on it (it does nothing more here).
    virtual bool peoplePickerShouldContinueAfterSelectingPersonProperty(ABPeoplePickerNavigationController* picker,
                                                                        const ABPerson& person, ABPropertyID property,
                                                                        ABMultiValueIdentifier identifier) = 0;
    virtual void peoplePickerDidCancel(ABPeoplePickerNavigationController* picker) = 0;
};
