/*
 * Runs the two screens of the people picker and stands between them and the delegate. The list
 * screen calls personWasPicked, which may push the values screen, and that screen calls
 * valueWasPicked. Each of these calls ends at the delegate, which decides whether to go on and
 * when to close the picker.
 */
#include "ABPeoplePickerNavigationController.h"

#include "ABPeopleListController.h"
#include "ABPersonValuesController.h"

NS_IMPLEMENT_CLASS(ABPeoplePickerNavigationController, UINavigationController)

bool ABPeoplePickerNavigationController::init() {
    auto* list = NSMakeAutoreleased<ABPeopleListController>(
        [this](ABPeopleListController* c) { return c->initWithPicker(this, ABAddressBook::allPeople()); });
    return list && initWithRootViewController(list);
}

void ABPeoplePickerNavigationController::personWasPicked(const ABPerson& person) {
    // The delegate may dismiss and release the picker during the call. This reference keeps the
    // object alive for the push that follows.
    Ref<ABPeoplePickerNavigationController> keep(this);
    // Without a delegate nobody can refuse, so the values screen is pushed.
    if (mDelegate && !mDelegate->peoplePickerShouldContinueAfterSelectingPerson(this, person)) return;
    auto* values = NSMakeAutoreleased<ABPersonValuesController>(
        [&](ABPersonValuesController* c) { return c->initWithPicker(this, person, mDisplayedProperties); });
    if (values) pushViewController(values, true);
}

void ABPeoplePickerNavigationController::valueWasPicked(const ABPerson& person, ABPropertyID property,
                                                        ABMultiValueIdentifier identifier) {
    Ref<ABPeoplePickerNavigationController> keep(this);
    if (mDelegate) mDelegate->peoplePickerShouldContinueAfterSelectingPersonProperty(this, person, property, identifier);
}

void ABPeoplePickerNavigationController::cancel() {
    Ref<ABPeoplePickerNavigationController> keep(this);
    if (mDelegate) mDelegate->peoplePickerDidCancel(this);
}
