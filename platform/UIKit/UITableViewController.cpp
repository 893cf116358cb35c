/*
 * Ties a table to its controller by filling the table's empty data source and delegate slots with
 * the controller, and by clearing them again when the table is replaced or the controller goes. A
 * first call to tableView loads the view, which runs loadView, then setView, then setTableView,
 * where the table is stored. Appearance and editing changes are then forwarded to that stored
 * table.
 */
#include "UIKit/UITableViewController.h"

#include "UIKit/UIScreen.h"

NS_IMPLEMENT_CLASS(UITableViewController, UIViewController)

bool UITableViewController::initWithStyle(UITableViewStyle style) {
    style_ = style;
    return initWithNibName("", nullptr);
}

UITableViewController::~UITableViewController() {
    // The table can outlive the controller if something else retains it, so links back here are
    // cleared, while links to other objects stay.
    if (table_) {
        if (table_->dataSource() == this) table_->setDataSource(nullptr);
        if (table_->delegate() == this) table_->setDelegate(nullptr);
    }
}

UITableView* UITableViewController::tableView() {
    if (!table_) view();
    return table_.get();
}

void UITableViewController::setTableView(UITableView* table) {
    if (table_ && table_.get() != table) {
        if (table_->dataSource() == this) table_->setDataSource(nullptr);
        if (table_->delegate() == this) table_->setDelegate(nullptr);
    }
    table_ = table;
    if (table) {
        // Only empty slots are filled, so a table that arrives with its own data source or
        // delegate keeps it.
        if (!table->dataSource()) table->setDataSource(this);
        if (!table->delegate()) table->setDelegate(this);
    }
}

void UITableViewController::loadView() {
    if (!nibName().empty()) {
        UIViewController::loadView();
        // A nib that yields no view falls through to the table built below.
        if (isViewLoaded()) return;
    }
    UITableView* table = NSMakeAutoreleased<UITableView>([this](UITableView* t) {
        return t->initWithFrame(UIScreen::mainScreen()->applicationFrame(), style_);
    });
    table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(table);
}

void UITableViewController::setView(UIView* view) {
    // A table given as the view becomes the table; another view leaves the table as it was.
    if (auto* table = NSCast<UITableView>(view)) setTableView(table);
    UIViewController::setView(view);
}

void UITableViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    UITableView* table = tableView();
    if (!table) return;
    if (!loadedOnce_) {
        loadedOnce_ = true;
        table->reloadData();
    } else if (NSIndexPath* selected = table->indexPathForSelectedRow()) {
        // Reached only from the second appearance on, since the first one reloads instead.
        table->deselectRowAtIndexPath(selected, animated);
    }
}

void UITableViewController::setEditing(bool editing, bool animated) {
    UIViewController::setEditing(editing, animated);
    // Reads the field rather than tableView(), so a change of editing does not itself load the
    // table here.
    if (table_) table_->setEditing(editing, animated);
}
