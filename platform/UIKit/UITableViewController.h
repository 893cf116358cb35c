#pragma once
// A controller whose view is a table it is the data source and delegate of.
// Until a screen swaps the view for another (a wrapper holding the table),
// the table is the view; after the swap `tableView` still answers the table.
// On will-appear the table loads its data the first time, and the selected
// row is deselected with the appearance's animation; editing is passed on to
// the table.
#include "Foundation/Ref.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIViewController.h"

class UITableViewController : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
    NS_CLASS(UITableViewController, UIViewController)

    bool init() override { return initWithStyle(UITableViewStylePlain); }
    virtual bool initWithStyle(UITableViewStyle style);
    ~UITableViewController() override;

    // Loads the view when needed.
    UITableView* tableView();
    void setTableView(UITableView* table);
    void loadView() override;
    void setView(UIView* view) override;
    void viewWillAppear(bool animated) override;
    void setEditing(bool editing, bool animated) override;

    long tableViewNumberOfRowsInSection(UITableView*, long) override { return 0; }
    UITableViewCell* tableViewCellForRowAtIndexPath(UITableView*, NSIndexPath*) override { return nullptr; }

private:
    UITableViewStyle style_ = UITableViewStylePlain;
    Ref<UITableView> table_;
    bool loadedOnce_ = false;
};
