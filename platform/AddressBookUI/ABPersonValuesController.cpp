/*
 * Lists one person's values for the chosen properties and reports the tapped one to the picker.
 * initWithPicker flattens the properties into mRows, where a row is a property and an identifier
 * rather than the text. The text is looked up in mPerson each time a cell is filled, so mRows and
 * mPerson must stay in step.
 */
#include "ABPersonValuesController.h"

#include "ABPeopleListController.h"
#include "ABPeoplePickerNavigationController.h"
#include "Foundation/NSIndexPath.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITableViewCell.h"

NS_IMPLEMENT_CLASS(ABPersonValuesController, UITableViewController)

bool ABPersonValuesController::initWithPicker(ABPeoplePickerNavigationController* picker, const ABPerson& person,
                                              const std::vector<ABPropertyID>& properties) {
    if (!initWithStyle(UITableViewStylePlain)) return false;
    mPicker = picker;
    // Keeps its own copy, because the identifiers in mRows are positions in this person's values
    // and would go stale if the person changed.
    mPerson = person;
    for (ABPropertyID property : properties) {
        const auto values = person.values(property);
        // For a person with two e-mail addresses and one phone number, and e-mail listed first,
        // the rows are (e-mail, 0), (e-mail, 1) and (phone, 0). A property without values adds no
        // row.
        for (size_t i = 0; i < values.size(); ++i) mRows.emplace_back(property, static_cast<ABMultiValueIdentifier>(i));
    }
    setTitle(ABPeopleListController::displayName(person));
    return true;
}

void ABPersonValuesController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    tableView()->setRowHeight(52);
}

long ABPersonValuesController::tableViewNumberOfRowsInSection(UITableView*, long) {
    return static_cast<long>(mRows.size());
}

UITableViewCell* ABPersonValuesController::tableViewCellForRowAtIndexPath(UITableView* table, NSIndexPath* path) {
    static const char* kIdentifier = "ABValue";
    UITableViewCell* cell = table->dequeueReusableCellWithIdentifier(kIdentifier);
    if (!cell)
        cell = NSMakeAutoreleased<UITableViewCell>(
            [](UITableViewCell* c) { return c->initWithStyle(UITableViewCellStyleSubtitle, kIdentifier); });
    const auto row = static_cast<size_t>(path->row());
    if (row < mRows.size()) {
        const auto& [property, identifier] = mRows[row];
        // Goes from identifier to index to value. An identifier without a value would give index
        // -1 and so an empty label.
        cell->textLabel()->setText(ABMultiValueCopyValueAtIndex(
            mPerson, property, ABMultiValueGetIndexForIdentifier(mPerson, property, identifier)));
        // Two labels are enough, since values() is empty for anything but e-mail and phone and
        // other properties never get a row.
        if (cell->detailTextLabel())
            cell->detailTextLabel()->setText(property == kABPersonEmailProperty ? "e-mail" : "phone");
    }
    return cell;
}

void ABPersonValuesController::tableViewDidSelectRowAtIndexPath(UITableView* table, NSIndexPath* path) {
    table->deselectRowAtIndexPath(path, true);
    const auto row = static_cast<size_t>(path->row());
    // Reports the property and identifier instead of the text, so the receiver looks the value up
    // in the person it is handed.
    if (row < mRows.size() && mPicker) mPicker->valueWasPicked(mPerson, mRows[row].first, mRows[row].second);
}
