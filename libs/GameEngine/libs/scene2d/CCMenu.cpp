/*
 * Runs a menu's touch tracking and its item layouts. A touch moves state_ from waiting to tracking
 * when itemForTouch finds an item, later moves shift the selection, and an end or a cancel returns
 * to waiting; a move, end or cancel without a claimed touch trips an assertion. The layouts and
 * colour setters work on the list from items(), which relies on addChild letting in only menu
 * items. Positions are relative to the menu's origin, which initWithItems puts at the window's
 * centre.
 */
#include "CCMenu.h"

#include <algorithm>

#include "CCNodeServices.h"
#include "Foundation/NSException.h"
#include "Platforms/CCTouchDispatcher.h"
#include "Support/CCArray.h"
#include "Support/CGPointExtension.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UITouch.h"

NS_IMPLEMENT_CLASS(CCMenu, CCLayer,
    cls.method("ccTouchBegan:withEvent:", &CCMenu::ccTouchBegan);
    cls.method("ccTouchMoved:withEvent:", &CCMenu::ccTouchMoved);
    cls.method("ccTouchEnded:withEvent:", &CCMenu::ccTouchEnded);
    cls.method("ccTouchCancelled:withEvent:", &CCMenu::ccTouchCancelled);
)

CCMenu* CCMenu::menuWithItems(std::initializer_list<CCMenuItem*> items) {
    return NSMakeAutoreleased<CCMenu>([&](CCMenu* m) { return m->initWithItems(items); });
}

bool CCMenu::init() {
    NSAssert(false, "CCMenu: Init not supported.");
    return false;
}

bool CCMenu::initWithItems(std::initializer_list<CCMenuItem*> items) {
    if (!CCLayer::init()) return false;
    setIsTouchEnabled(true);
    setIsRelativeAnchorPoint(false);
    anchorPoint_ = ccp(0.5f, 0.5f);
    CGSize s = ccDirectorWinSize();
    setContentSize(s);
    // The window has no status bar here, so the origin is the window's centre.
    setPosition(ccp(s.width / 2, s.height / 2));
    int z = 0;
    for (CCMenuItem* item : items) {
        if (!item) break;
        addChild(item, z++);
    }
    selectedItem_ = nullptr;
    state_ = kCCMenuStateWaiting;
    return true;
}

void CCMenu::addChild(CCNode* child, int z, int tag) {
    // The cast gives null for a null child too, so that also fails. This check is what lets
    // items() use static_cast.
    NSAssert(dynamic_cast<CCMenuItem*>(child), "Menu only supports MenuItem objects as children");
    CCLayer::addChild(child, z, tag);
}

// Returns a copy in child order, empty while there is no child array, so a caller's loop does not
// depend on the array itself.
std::vector<CCMenuItem*> CCMenu::items() const {
    std::vector<CCMenuItem*> out;
    if (CCArray* c = children())
        for (NSObject* o : *c) out.push_back(static_cast<CCMenuItem*>(o));
    return out;
}

void CCMenu::registerWithTouchDispatcher() {
    CCTouchDispatcher::sharedDispatcher()->addTargetedDelegate(this, kCCMenuTouchPriority, true);
}

CCMenuItem* CCMenu::itemForTouch(UITouch* touch) {
    CGPoint p = ccDirectorConvertToGL(ccTouchLocationInView(touch));
    for (CCMenuItem* item : items()) {
        if (!item->visible() || !item->isEnabled()) continue;
        CGPoint local = item->convertToNodeSpace(p);
        CGRect r = item->rect();
        // convertToNodeSpace gives a point measured from the item's own corner, whereas rect() is
        // placed in the menu's space, so only its size is used.
        r.origin = CGPointZero;
        if (CGRectContainsPoint(r, local)) return item;
    }
    return nullptr;
}

bool CCMenu::ccTouchBegan(UITouch* touch, UIEvent*) {
    if (state_ != kCCMenuStateWaiting) return false;
    if (!visible_) return false;
    selectedItem_ = itemForTouch(touch);
    if (!selectedItem_) return false;
    selectedItem_->selected();
    state_ = kCCMenuStateTrackingTouch;
    return true;
}

// The item found is null when the finger is off every usable item; the touch stays tracked, and
// sliding back onto an item selects it again.
void CCMenu::ccTouchMoved(UITouch* touch, UIEvent*) {
    NSAssert(state_ == kCCMenuStateTrackingTouch, "[Menu ccTouchMoved] -- invalid state");
    CCMenuItem* item = itemForTouch(touch);
    if (item == selectedItem_) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = item;
    if (selectedItem_) selectedItem_->selected();
}

void CCMenu::ccTouchEnded(UITouch*, UIEvent*) {
    NSAssert(state_ == kCCMenuStateTrackingTouch, "[Menu ccTouchEnded] -- invalid state");
    // The state is reset before activate(), since the callback can run any code, including some
    // that takes the menu off the scene; onExit then finds no touch to undo.
    state_ = kCCMenuStateWaiting;
    if (selectedItem_) {
        // unselected() comes first: a label item starts its shrinking zoom there, and activate()
        // then stops it and sets the resting scale.
        selectedItem_->unselected();
        selectedItem_->activate();
    }
}

void CCMenu::ccTouchCancelled(UITouch*, UIEvent*) {
    NSAssert(state_ == kCCMenuStateTrackingTouch, "[Menu ccTouchCancelled] -- invalid state");
    state_ = kCCMenuStateWaiting;
    if (selectedItem_) selectedItem_->unselected();
}

// Leaving during a touch drops the selection without activating. If the state stayed at tracking,
// ccTouchBegan would refuse all later touches.
void CCMenu::onExit() {
    if (state_ == kCCMenuStateTrackingTouch) {
        if (selectedItem_) selectedItem_->unselected();
        state_ = kCCMenuStateWaiting;
        selectedItem_ = nullptr;
    }
    CCLayer::onExit();
}

void CCMenu::alignItemsVerticallyWithPadding(float padding) {
    // Starting at -padding cancels the gap added after the last item. Two items 40 high with
    // padding 5 give 85: the first centre lies at 42.5 - 20 = 22.5, the second at -22.5.
    float height = -padding;
    for (CCMenuItem* item : items()) height += item->contentSize().height * item->scaleY() + padding;
    float y = height / 2.0f;
    for (CCMenuItem* item : items()) {
        float h = item->contentSize().height * item->scaleY();
        item->setPosition(ccp(0, y - h / 2.0f));
        y -= h + padding;
    }
}

void CCMenu::alignItemsHorizontallyWithPadding(float padding) {
    float width = -padding;
    for (CCMenuItem* item : items()) width += item->contentSize().width * item->scaleX() + padding;
    float x = -width / 2.0f;
    for (CCMenuItem* item : items()) {
        float w = item->contentSize().width * item->scaleX();
        item->setPosition(ccp(x + w / 2.0f, 0));
        x += w + padding;
    }
}

namespace {
// Sizes are measured in whole points in the grids.
unsigned wholePoints(float v) { return static_cast<unsigned>(v); }
}  // namespace

// Works in two passes: the first checks the counts and sums the row heights, the second sets
// positions. Unscaled sizes are used. With counts {2, 1} and items 40 high, height is -5 + 45 + 45
// = 85 and y starts at 42, as the halving is done in integers.
void CCMenu::alignItemsInColumns(const std::vector<unsigned>& rows) {
    const std::vector<CCMenuItem*> all = items();
    int height = -5;
    std::size_t row = 0;
    unsigned rowHeight = 0, columnsFilled = 0, rowColumns = 0;
    for (CCMenuItem* item : all) {
        NSAssert(row < rows.size(), "Too many menu items for the amount of rows/columns.");
        rowColumns = rows[row];
        NSAssert(rowColumns != 0, "Can't have zero columns on a row");
        rowHeight = wholePoints(std::max(static_cast<float>(rowHeight), item->contentSize().height));
        ++columnsFilled;
        if (columnsFilled >= rowColumns) {
            height += static_cast<int>(rowHeight) + 5;
            columnsFilled = 0;
            rowHeight = 0;
            ++row;
        }
    }
    // Fails when the items run out partway through a row. Passing also means columnsFilled is 0
    // for the second pass.
    NSAssert(columnsFilled == 0, "Too many rows/columns for available menu items.");

    const CGSize win = ccDirectorWinSize();
    row = 0;
    rowHeight = 0;
    rowColumns = 0;
    float w = 0, x = 0, y = static_cast<float>(height / 2);
    for (CCMenuItem* item : all) {
        // Zero marks the start of a row. The window is cut into one more part than the row has
        // items, so a single item in a window 320 wide gets x = 160, the middle.
        if (rowColumns == 0) {
            rowColumns = rows[row];
            w = win.width / static_cast<float>(rowColumns + 1);
            x = w;
        }
        const CGSize s = item->contentSize();
        rowHeight = wholePoints(std::max(static_cast<float>(rowHeight), s.height));
        // Turns window coordinates into menu ones and hangs the item by its top edge from y.
        item->setPosition(ccp(x - win.width / 2, y - s.height / 2));
        x += w + 10;
        ++columnsFilled;
        if (columnsFilled >= rowColumns) {
            y -= static_cast<float>(rowHeight + 5);
            columnsFilled = 0;
            rowColumns = 0;
            rowHeight = 0;
            ++row;
        }
    }
}

// The first pass stores each column's widest item and total height, because the second needs both
// before it can place the column's first item.
void CCMenu::alignItemsInRows(const std::vector<unsigned>& columns) {
    const std::vector<CCMenuItem*> all = items();
    std::vector<unsigned> columnWidths;
    std::vector<int> columnHeights;
    int width = -10, columnHeight = -5;
    std::size_t column = 0;
    unsigned columnWidth = 0, rowsFilled = 0, columnRows = 0;
    for (CCMenuItem* item : all) {
        NSAssert(column < columns.size(), "Too many menu items for the amount of rows/columns.");
        columnRows = columns[column];
        NSAssert(columnRows != 0, "Can't have zero rows on a column");
        const CGSize s = item->contentSize();
        columnWidth = wholePoints(std::max(static_cast<float>(columnWidth), s.width));
        columnHeight = static_cast<int>(static_cast<float>(columnHeight) + s.height + 5);
        ++rowsFilled;
        if (rowsFilled >= columnRows) {
            columnWidths.push_back(columnWidth);
            columnHeights.push_back(columnHeight);
            width += static_cast<int>(columnWidth) + 10;
            rowsFilled = 0;
            columnWidth = 0;
            columnHeight = -5;
            ++column;
        }
    }
    NSAssert(rowsFilled == 0, "Too many rows/columns for available menu items.");

    const CGSize win = ccDirectorWinSize();
    column = 0;
    columnWidth = 0;
    columnRows = 0;
    float x = static_cast<float>(-width / 2), y = 0;
    for (CCMenuItem* item : all) {
        if (columnRows == 0) {
            columnRows = columns[column];
            y = (static_cast<float>(columnHeights[column]) + win.height) / 2;
        }
        const CGSize s = item->contentSize();
        columnWidth = wholePoints(std::max(static_cast<float>(columnWidth), s.width));
        item->setPosition(ccp(x + static_cast<float>(columnWidths[column] / 2), y - win.height / 2));
        y -= s.height + 10;
        ++rowsFilled;
        if (rowsFilled >= columnRows) {
            x += static_cast<float>(columnWidth + 5);
            rowsFilled = 0;
            columnRows = 0;
            columnWidth = 0;
            ++column;
        }
    }
}

void CCMenu::setColor(ccColor3B color) {
    color_ = color;
    // Items without the colour protocol are skipped, and an item added later does not get the
    // stored colour.
    for (CCMenuItem* item : items())
        if (auto* c = dynamic_cast<CCRGBAProtocol*>(item)) c->setColor(color);
}

void CCMenu::setOpacity(GLubyte opacity) {
    opacity_ = opacity;
    for (CCMenuItem* item : items())
        if (auto* c = dynamic_cast<CCRGBAProtocol*>(item)) c->setOpacity(opacity);
}
