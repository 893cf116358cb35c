#pragma once
// A layer of menu items: lays them out in a column, a row or a grid around
// its origin (the window's centre) and turns touches into selection and
// activation. It claims a touch only when it starts on an enabled, visible
// item, follows it from item to item and activates the item under the
// finger when it lifts; while one touch is tracked no other is claimed.
#include <initializer_list>
#include <vector>

#include "CCLayer.h"
#include "CCMenuItem.h"
#include "CCProtocols.h"

enum { kCCMenuStateWaiting = 0, kCCMenuStateTrackingTouch = 1 };
enum { kCCMenuTouchPriority = -128 };

class CCMenu : public CCLayer, public CCRGBAProtocol {
    NS_CLASS(CCMenu, CCLayer)

    // The list ends at the first null; items get z orders 0, 1, 2, ...
    static CCMenu* menuWithItems(std::initializer_list<CCMenuItem*> items);
    virtual bool initWithItems(std::initializer_list<CCMenuItem*> items);
    // Not supported: asserts "CCMenu: Init not supported.".
    bool init() override;

    // Asserts "Menu only supports MenuItem objects as children" for other nodes.
    void addChild(CCNode* child, int z, int tag) override;
    using CCNode::addChild;

    // Targeted, priority -128, swallowing.
    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(UITouch* touch, UIEvent* event) override;
    void ccTouchMoved(UITouch* touch, UIEvent* event) override;
    void ccTouchEnded(UITouch* touch, UIEvent* event) override;
    void ccTouchCancelled(UITouch* touch, UIEvent* event) override;
    // The first enabled, visible child under the touch, or null.
    CCMenuItem* itemForTouch(UITouch* touch);

    void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
    void alignItemsHorizontallyWithPadding(float padding);
    // Counts of items per row, from the top.
    void alignItemsInColumns(std::initializer_list<unsigned> columns) { alignItemsInColumns(std::vector(columns)); }
    void alignItemsInColumns(const std::vector<unsigned>& columns);
    // Counts of items per column, from the left.
    void alignItemsInRows(std::initializer_list<unsigned> rows) { alignItemsInRows(std::vector(rows)); }
    void alignItemsInRows(const std::vector<unsigned>& rows);

    // Stored, then sent to every item.
    ccColor3B color() const override { return color_; }
    void setColor(ccColor3B color) override;
    GLubyte opacity() const override { return opacity_; }
    void setOpacity(GLubyte opacity) override;

    void onExit() override;

    int state() const { return state_; }
    CCMenuItem* selectedItem() const { return selectedItem_; }

private:
    std::vector<CCMenuItem*> items() const;
    int state_ = kCCMenuStateWaiting;
    CCMenuItem* selectedItem_ = nullptr;
    GLubyte opacity_ = 0;
    ccColor3B color_ = {0, 0, 0};
};
