/*
 * Lists the image files of one folder in a plain table and hands the path of a tapped row back to
 * the picker. The folder is read once, in initWithPicker, into a sorted list of full paths. Row
 * count, cell text and selection all index that one list, so a row number means the same file in
 * each. When the list is empty, viewDidLoad builds a header that explains how to fill the folder.
 */
#include "UIImagePickerLibraryController.h"

#include <algorithm>
#include <cctype>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSIndexPath.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIImagePickerController.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITableViewCell.h"

NS_IMPLEMENT_CLASS(UIImagePickerLibraryController, UITableViewController,
    cls.method("cancel", &UIImagePickerLibraryController::cancel);
)

namespace {
std::string lowered(std::string s) {
    // std::tolower is undefined for negative values, and bytes of a UTF-8 name may be negative as
    // char, hence the cast to unsigned char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool isImageName(const std::string& name) {
    const std::string n = lowered(name);
    for (const char* ext : {".png", ".jpg", ".jpeg"}) {
        const std::string e(ext);
        // The name must be longer than the extension, so ".png" alone does not count. "A.JPEG" is
        // lowered to "a.jpeg", 6 characters against 5, and compared from position 1.
        if (n.size() > e.size() && n.compare(n.size() - e.size(), e.size(), e) == 0) return true;
    }
    return false;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    // A path without a slash is already a bare name and comes back whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

std::vector<std::string> UIImagePickerLibraryController::imageFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    NSFileManager* files = NSFileManager::defaultManager();
    for (const std::string& name : files->contentsOfDirectoryAtPath(folder)) {
        if (name.empty() || name[0] == '.' || !isImageName(name)) continue;
        bool isDirectory = false;
        const std::string path = folder + "/" + name;
        // A folder may also be called "trip.png", so the name alone is not enough: the entry must
        // exist and not be a directory.
        if (files->fileExistsAtPath(path, &isDirectory) && !isDirectory) names.push_back(name);
    }
    // The order is by byte value, so capitals come before small letters: "B.png" stands before
    // "a.png".
    std::sort(names.begin(), names.end());
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) paths.push_back(folder + "/" + name);
    return paths;
}

bool UIImagePickerLibraryController::initWithPicker(UIImagePickerController* picker, const std::string& folder) {
    if (!initWithStyle(UITableViewStylePlain)) return false;
    mPicker = picker;
    // Files copied in later do not appear in this screen, since the list is not read again after
    // this.
    mFiles = imageFilesIn(folder);
    mFolder = folder;
    setTitle("Photos");
    navigationItem()->setRightBarButtonItem(
        UIBarButtonItem::systemItem(UIBarButtonSystemItemCancel, this, sel("cancel")));
    return true;
}

void UIImagePickerLibraryController::viewDidLoad() {
    UITableViewController::viewDidLoad();
    tableView()->setRowHeight(kRowHeight);
    if (!mFiles.empty()) return;
    // A white page would look broken: say there is nothing and where to put a picture.
    const float width = tableView()->bounds().size.width > 0 ? tableView()->bounds().size.width : 320;
    UIView* header = NSMakeAutoreleased<UIView>([&](UIView* v) { return v->initWithFrame(CGRectMake(0, 0, width, 160)); });
    mEmptyLabel = Ref<UILabel>::adopt(NSMake<UILabel>(
        [&](UILabel* l) { return l->initWithFrame(CGRectMake(kEmptyLineInset, 0, width - 2 * kEmptyLineInset, 160)); }));
    mEmptyLabel->setText("No photos yet.\n\nTo add a picture, copy a PNG or JPEG file into " + mFolder +
                         " and open this page again.");
    mEmptyLabel->setNumberOfLines(0);
    mEmptyLabel->setTextAlignment(UITextAlignmentCenter);
    mEmptyLabel->setTextColor(UIColor::grayColor());
    mEmptyLabel->setFont(UIFont::systemFontOfSize(15));
    mEmptyLabel->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    header->addSubview(mEmptyLabel.get());
    tableView()->setTableHeaderView(header);
}

long UIImagePickerLibraryController::tableViewNumberOfRowsInSection(UITableView*, long) {
    return static_cast<long>(mFiles.size());
}

UITableViewCell* UIImagePickerLibraryController::tableViewCellForRowAtIndexPath(UITableView* table,
                                                                                NSIndexPath* path) {
    static const char* kIdentifier = "UIImagePickerPhoto";
    UITableViewCell* cell = table->dequeueReusableCellWithIdentifier(kIdentifier);
    if (!cell)
        cell = NSMakeAutoreleased<UITableViewCell>(
            [](UITableViewCell* c) { return c->initWithStyle(UITableViewCellStyleDefault, kIdentifier); });
    const auto row = static_cast<size_t>(path->row());
    // A negative row turns into a huge size_t, so this one comparison rejects both ends of the
    // range.
    if (row < mFiles.size()) cell->textLabel()->setText(baseName(mFiles[row]));
    return cell;
}

void UIImagePickerLibraryController::tableViewDidSelectRowAtIndexPath(UITableView* table, NSIndexPath* path) {
    table->deselectRowAtIndexPath(path, true);
    const auto row = static_cast<size_t>(path->row());
    // The row is checked against the list again, and without a picker the tap does nothing more
    // than deselect.
    if (row < mFiles.size() && mPicker) mPicker->pickFileAtPath(mFiles[row]);
}

void UIImagePickerLibraryController::cancel() {
    if (mPicker) mPicker->cancel();
}
