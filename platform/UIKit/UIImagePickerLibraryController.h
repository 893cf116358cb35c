#pragma once
// The image picker's photo library screen: one row per PNG or JPEG file of
// the library folder, by name. Nothing is decoded until a row is tapped, so
// a large library opens at once. A tap picks the file; Cancel gives up.
#include <string>
#include <vector>

#include "Foundation/Ref.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewController.h"

class UIImagePickerController;
class UILabel;

class UIImagePickerLibraryController : public UITableViewController {
    NS_CLASS(UIImagePickerLibraryController, UITableViewController)

    static constexpr float kRowHeight = 56;
    static constexpr float kEmptyLineInset = 12;

    // The picker is not retained (it holds this screen).
    bool initWithPicker(UIImagePickerController* picker, const std::string& folder);

    // The library's image files in that folder, by name (full paths).
    static std::vector<std::string> imageFilesIn(const std::string& folder);
    const std::vector<std::string>& files() const { return mFiles; }
    // What an empty library shows in place of rows: that it is empty and how
    // a picture gets there. nullptr while the library has pictures.
    UILabel* emptyLibraryLabel() const { return mEmptyLabel; }

    void viewDidLoad() override;
    long numberOfSectionsInTableView(UITableView*) override { return 1; }
    long tableViewNumberOfRowsInSection(UITableView*, long section) override;
    UITableViewCell* tableViewCellForRowAtIndexPath(UITableView* table, NSIndexPath* path) override;
    void tableViewDidSelectRowAtIndexPath(UITableView* table, NSIndexPath* path) override;
    void cancel();

private:
    UIImagePickerController* mPicker = nullptr;
    std::vector<std::string> mFiles;
    std::string mFolder;
    Ref<UILabel> mEmptyLabel;
};
