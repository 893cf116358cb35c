#pragma once
// A row of a table: a content view holding a text label, a detail label and
// an image view, laid out by the cell's style; an accessory on the right
// (none, a disclosure chevron, a detail button, or a view of the screen's
// own); background and selected-background views; highlighted and selected
// states passed to the labels and image views. In editing mode a delete
// control shows on the left, and a tap on it (or a swipe across a row that
// may be edited) brings the red "Delete" button on the right.
//
// The cell takes the touches that begin in it and reports them to its table,
// which selects, tracks swipes and deletes.
#include <string>

#include "Foundation/Ref.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class UITableView;

enum UITableViewCellStyle {
    UITableViewCellStyleDefault = 0,
    UITableViewCellStyleValue1 = 1,
    UITableViewCellStyleValue2 = 2,
    UITableViewCellStyleSubtitle = 3,
};

enum UITableViewCellSelectionStyle {
    UITableViewCellSelectionStyleNone = 0,
    UITableViewCellSelectionStyleBlue = 1,
    UITableViewCellSelectionStyleGray = 2,
};

enum UITableViewCellAccessoryType {
    UITableViewCellAccessoryNone = 0,
    UITableViewCellAccessoryDisclosureIndicator = 1,
    UITableViewCellAccessoryDetailDisclosureButton = 2,
    UITableViewCellAccessoryCheckmark = 3,
};

enum UITableViewCellEditingStyle {
    UITableViewCellEditingStyleNone = 0,
    UITableViewCellEditingStyleDelete = 1,
    UITableViewCellEditingStyleInsert = 2,
};

class UITableViewCell : public UIView {
    NS_CLASS(UITableViewCell, UIView)

    static constexpr float kDefaultHeight = 44;
    static constexpr float kEditingIndent = 32;

    bool initWithFrame(CGRect frame) override { return initWithFrame(frame, ""); }
    // The older initialiser: the default style.
    virtual bool initWithFrame(CGRect frame, const std::string& reuseIdentifier);
    virtual bool initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier);
    ~UITableViewCell() override;

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    UITableViewCellStyle style() const { return style_; }
    // Called by the table before a dequeued cell is handed out again.
    virtual void prepareForReuse();

    UIView* contentView() const { return contentView_.get(); }
    UILabel* textLabel() const { return textLabel_.get(); }
    UILabel* detailTextLabel() const { return detailTextLabel_.get(); }
    UIImageView* imageView() const { return imageView_.get(); }

    UITableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(UITableViewCellAccessoryType type);
    // Replaces the accessory type's view when set.
    UIView* accessoryView() const { return accessoryView_.get(); }
    void setAccessoryView(UIView* view);
    UIView* backgroundView() const { return backgroundView_.get(); }
    void setBackgroundView(UIView* view);
    UIView* selectedBackgroundView() const { return selectedBackgroundView_.get(); }
    void setSelectedBackgroundView(UIView* view);
    UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(UITableViewCellSelectionStyle style) { selectionStyle_ = style; }

    bool isSelected() const { return selected_; }
    void setSelected(bool selected) { setSelected(selected, false); }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { setHighlighted(highlighted, false); }
    virtual void setHighlighted(bool highlighted, bool animated);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    virtual void setEditing(bool editing, bool animated);
    UITableViewCellEditingStyle editingStyle() const { return editingStyle_; }
    void setEditingStyle(UITableViewCellEditingStyle style);
    // The red confirmation button shows.
    bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }
    void setShowingDeleteConfirmation(bool showing, const std::string& title = "Delete");
    // The left-hand control shown while editing (nullptr otherwise).
    UIButton* editingControl() const { return editingControl_.get(); }
    // The confirmation button (nullptr when hidden).
    UIButton* deleteConfirmationButton() const { return deleteButton_.get(); }

    // The table the cell is in (not retained; set by the table).
    UITableView* tableView() const { return table_; }
    void setTableView(UITableView* table) { table_ = table; }
    // Whether the table draws a separator line under the cell.
    void setSeparator(bool line, UIColor* colour);

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    void touchesBegan(UITouchSet* touches, UIEvent* event) override;
    void touchesMoved(UITouchSet* touches, UIEvent* event) override;
    void touchesEnded(UITouchSet* touches, UIEvent* event) override;
    void touchesCancelled(UITouchSet* touches, UIEvent* event) override;

    // Targets of the cell's own buttons.
    void editingControlTapped();
    void deleteButtonTapped();
    void detailButtonTapped();

    // How far a finger moves sideways (without becoming a scroll) to swipe.
    static constexpr float kSwipeDistance = 30;

private:
    void makeAccessoryView();
    void applyHighlight();

    std::string reuseIdentifier_;
    UITableViewCellStyle style_ = UITableViewCellStyleDefault;
    Ref<UIView> contentView_;
    Ref<UILabel> textLabel_, detailTextLabel_;
    Ref<UIImageView> imageView_;
    UITableViewCellAccessoryType accessoryType_ = UITableViewCellAccessoryNone;
    Ref<UIView> accessoryView_;       // set by the screen
    Ref<UIView> typeAccessoryView_;   // made for the accessory type
    Ref<UIView> backgroundView_, selectedBackgroundView_, defaultSelectedBackground_;
    Ref<UIButton> editingControl_, deleteButton_;
    UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyleBlue;
    UITableViewCellEditingStyle editingStyle_ = UITableViewCellEditingStyleDelete;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    bool separator_ = false;
    Ref<UIColor> separatorColour_;
    UITableView* table_ = nullptr;
    CGPoint touchStart_ = CGPointZero;
    bool swiped_ = false;
};
