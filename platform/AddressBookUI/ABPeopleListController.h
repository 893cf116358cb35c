#pragma once
// The people picker's first screen: every person of the book, sorted by the
// name shown (the full name, else the first e-mail or number, else "No Name").
#include <string>
#include <vector>

#include "ABAddressBook.h"
#include "UIKit/UITableViewController.h"

class ABPeoplePickerNavigationController;

class ABPeopleListController : public UITableViewController {
    NS_CLASS(ABPeopleListController, UITableViewController)

    // The picker is not retained (it holds this screen).
    bool initWithPicker(ABPeoplePickerNavigationController* picker, std::vector<ABPerson> people);

    static std::string displayName(const ABPerson& person);
    const std::vector<ABPerson>& people() const { return mPeople; }

    void viewDidLoad() override;
    long numberOfSectionsInTableView(UITableView*) override { return 1; }
    long tableViewNumberOfRowsInSection(UITableView*, long section) override;
    UITableViewCell* tableViewCellForRowAtIndexPath(UITableView* table, NSIndexPath* path) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* table, NSIndexPath* path) override;
    void cancel();

private:
    ABPeoplePickerNavigationController* mPicker = nullptr;
    std::vector<ABPerson> mPeople;
};
