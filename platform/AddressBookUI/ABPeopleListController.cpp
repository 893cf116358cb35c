/*
 * Shows the people it is given as a sorted one-section table and reports taps and Cancel to the
 * picker that owns the screen. initWithPicker sorts its own copy once, and from then on a row
 * number is an index into mPeople for both drawing and selection. The list must therefore not be
 * reordered while the table is showing.
 */
#include "ABPeopleListController.h"

#include <algorithm>
#include <cctype>

#include "ABPeoplePickerNavigationController.h"
#include "Foundation/NSIndexPath.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITableViewCell.h"

// Registers cancel under the name that initWithPicker passes to the Cancel button, so the two
// strings must stay equal.
NS_IMPLEMENT_CLASS(ABPeopleListController, UITableViewController,
    cls.method("cancel", &ABPeopleListController::cancel);
)

namespace {
// Lowercases byte by byte for sorting. The cast to unsigned char is needed because tolower is
// undefined for negative char values other than EOF.
std::string folded(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace

// Used for the row text, the sort order and the title of the person's own screen, so a change here
// shows in all three.
std::string ABPeopleListController::displayName(const ABPerson& person) {
    std::string name = person.fullName();
    if (name.empty()) name = person.firstValue(kABPersonEmailProperty);
    if (name.empty()) name = person.firstValue(kABPersonPhoneProperty);
    return name.empty() ? "No Name" : name;
}

bool ABPeopleListController::initWithPicker(ABPeoplePickerNavigationController* picker, std::vector<ABPerson> people) {
    if (!initWithStyle(UITableViewStylePlain)) return false;
    mPicker = picker;
    mPeople = std::move(people);
    // Sorts by the text the row will show, ignoring case. "bob" and "Bob" compare equal, and the
    // stable sort then keeps them in the order of the book.
    std::stable_sort(mPeople.begin(), mPeople.end(), [](const ABPerson& a, const ABPerson& b) {
        return folded(displayName(a)) < folded(displayName(b));
    });
    setTitle("All Contacts");
    navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::systemItem(UIBarButtonSystemItemCancel, this, sel("cancel")));
    return true;
}

void ABPeopleListController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    tableView()->setRowHeight(44);
}

long ABPeopleListController::tableViewNumberOfRowsInSection(UITableView*, long) {
    return static_cast<long>(mPeople.size());
}

UITableViewCell* ABPeopleListController::tableViewCellForRowAtIndexPath(UITableView* table, NSIndexPath* path) {
    static const char* kIdentifier = "ABPerson";
    UITableViewCell* cell = table->dequeueReusableCellWithIdentifier(kIdentifier);
    if (!cell)
        cell = NSMakeAutoreleased<UITableViewCell>(
            [](UITableViewCell* c) { return c->initWithStyle(UITableViewCellStyleDefault, kIdentifier); });
    const auto row = static_cast<size_t>(path->row());
    // A negative row becomes a very large number in the cast, so this one comparison rejects both
    // ends of the range.
    if (row < mPeople.size()) cell->textLabel()->setText(displayName(mPeople[row]));
    return cell;
}

void ABPeopleListController::tableViewDidSelectRowAtIndexPath(UITableView* table, NSIndexPath* path) {
    table->deselectRowAtIndexPath(path, true);
    const auto row = static_cast<size_t>(path->row());
    // Passes a temporary copy, which lives until the call returns. The picker's delegate may
    // dismiss the picker during the call, and a reference into mPeople could then be left
    // dangling.
    if (row < mPeople.size() && mPicker) mPicker->personWasPicked(ABPerson(mPeople[row]));
}

void ABPeopleListController::cancel() {
    if (mPicker) mPicker->cancel();
}
