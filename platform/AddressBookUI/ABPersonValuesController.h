#pragma once
// The people picker's second screen: the chosen person's values of the
// displayed properties, a row each (the value, and under it "e-mail" or
// "phone").
#include <utility>
#include <vector>

#include "ABAddressBook.h"
#include "UIKit/UITableViewController.h"

class ABPeoplePickerNavigationController;

class ABPersonValuesController : public UITableViewController {
    NS_CLASS(ABPersonValuesController, UITableViewController)

    bool initWithPicker(ABPeoplePickerNavigationController* picker, const ABPerson& person,
                        const std::vector<ABPropertyID>& properties);

    // Each row's property and identifier, in order.
    const std::vector<std::pair<ABPropertyID, ABMultiValueIdentifier>>& rows() const { return mRows; }

    void viewDidLoad() override;
    long numberOfSectionsInTableView(UITableView*) override { return 1; }
    long tableViewNumberOfRowsInSection(UITableView*, long section) override;
    UITableViewCell* tableViewCellForRowAtIndexPath(UITableView* table, NSIndexPath* path) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* table, NSIndexPath* path) override;

private:
    ABPeoplePickerNavigationController* mPicker = nullptr;
    ABPerson mPerson;
    std::vector<std::pair<ABPropertyID, ABMultiValueIdentifier>> mRows;
};
