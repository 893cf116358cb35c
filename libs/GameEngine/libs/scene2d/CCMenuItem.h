#pragma once
// The nodes a menu holds: each knows whether it is enabled and selected,
// reports its touch box and, on activation, calls its owner back through a
// target and selector or through a block. Subclasses give the look: a label
// that zooms while pressed, three sprites or images, or a toggle that cycles
// through several items.
#include <functional>
#include <initializer_list>
#include <string>

#include "CCNode.h"
#include "CCProtocols.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSSelector.h"
#include "Foundation/Ref.h"

class CCMenuItem;
using CCMenuItemBlock = std::function<void(CCMenuItem* sender)>;

// Tags the items give their own actions and children: the label items'
// pressed zoom and a toggle's shown sub-item. A caller's tags must differ.
constexpr int kCCZoomActionTag = static_cast<int>(0xC0C05002u);
constexpr int kCCCurrentItemTag = static_cast<int>(0xC0C05001u);

class CCMenuItem : public CCNode {
    NS_CLASS(CCMenuItem, CCNode)

    static CCMenuItem* itemWithTarget(NSObject* target, SEL selector);
    static CCMenuItem* itemWithBlock(CCMenuItemBlock block);
    // A selector whose method takes one argument receives the item itself.
    virtual bool initWithTarget(NSObject* target, SEL selector);
    virtual bool initWithBlock(CCMenuItemBlock block);
    // Not supported: asserts "MenuItemInit: Init not supported.".
    bool init() override;

    // Calls back when enabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual void setIsEnabled(bool enabled);
    bool isEnabled() const { return isEnabled_; }
    bool isSelected() const { return isSelected_; }
    // The box in the parent's coordinates.
    CGRect rect() const;

protected:
    // The call made on activation; the target is not retained, as a menu's
    // owner usually holds the menu.
    NSObject* target_ = nullptr;
    SEL selector_ = nullptr;
    bool passesSender_ = false;
    CCMenuItemBlock block_;
    bool isEnabled_ = false;
    bool isSelected_ = false;
};

class CCMenuItemLabel : public CCMenuItem, public CCRGBAProtocol {
    NS_CLASS(CCMenuItemLabel, CCMenuItem)

    // The label must be a node that has a text and a colour.
    static CCMenuItemLabel* itemWithLabel(CCNode* label, NSObject* target, SEL selector);
    static CCMenuItemLabel* itemWithLabel(CCNode* label);
    static CCMenuItemLabel* itemWithLabel(CCNode* label, CCMenuItemBlock block);
    virtual bool initWithLabel(CCNode* label, NSObject* target, SEL selector);
    virtual bool initWithLabel(CCNode* label, CCMenuItemBlock block);

    CCNode* label() const { return label_; }
    void setLabel(CCNode* label);
    void setString(const std::string& string);
    ccColor3B disabledColor() const { return disabledColor_; }
    void setDisabledColor(ccColor3B color) { disabledColor_ = color; }

    ccColor3B color() const override;
    void setColor(ccColor3B color) override;
    GLubyte opacity() const override;
    void setOpacity(GLubyte opacity) override;

    void setIsEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;
    void activate() override;

protected:
    CCNode* label_ = nullptr;
    ccColor3B colorBackup_ = {255, 255, 255};
    ccColor3B disabledColor_ = {126, 126, 126};
    float originalScale_ = 1.0f;
};

class CCMenuItemAtlasFont : public CCMenuItemLabel {
    NS_CLASS(CCMenuItemAtlasFont, CCMenuItemLabel)

    static CCMenuItemAtlasFont* itemFromString(const std::string& value, const std::string& charMapFile, int itemWidth,
                                               int itemHeight, char startCharMap);
    static CCMenuItemAtlasFont* itemFromString(const std::string& value, const std::string& charMapFile, int itemWidth,
                                               int itemHeight, char startCharMap, NSObject* target, SEL selector);
    static CCMenuItemAtlasFont* itemFromString(const std::string& value, const std::string& charMapFile, int itemWidth,
                                               int itemHeight, char startCharMap, CCMenuItemBlock block);
    // Asserts "value length must be greater than 0" for an empty text.
    bool initFromString(const std::string& value, const std::string& charMapFile, int itemWidth, int itemHeight,
                        char startCharMap, NSObject* target, SEL selector);
    bool initFromString(const std::string& value, const std::string& charMapFile, int itemWidth, int itemHeight,
                        char startCharMap, CCMenuItemBlock block);
};

class CCMenuItemFont : public CCMenuItemLabel {
    NS_CLASS(CCMenuItemFont, CCMenuItemLabel)

    // Defaults for items made afterwards: 32 and "Marker Felt".
    static void setFontSize(unsigned size);
    static unsigned fontSize();
    static void setFontName(const std::string& name);
    static const std::string& fontName();

    static CCMenuItemFont* itemFromString(const std::string& value);
    static CCMenuItemFont* itemFromString(const std::string& value, NSObject* target, SEL selector);
    static CCMenuItemFont* itemFromString(const std::string& value, CCMenuItemBlock block);
    // Asserts "Value length must be greater than 0" for an empty text.
    bool initFromString(const std::string& value, NSObject* target, SEL selector);
    bool initFromString(const std::string& value, CCMenuItemBlock block);
};

class CCMenuItemSprite : public CCMenuItem, public CCRGBAProtocol {
    NS_CLASS(CCMenuItemSprite, CCMenuItem)

    // The images must be nodes with a colour; selected and disabled may be null.
    static CCMenuItemSprite* itemFromNormalSprite(CCNode* normal, CCNode* selected);
    static CCMenuItemSprite* itemFromNormalSprite(CCNode* normal, CCNode* selected, NSObject* target, SEL selector);
    static CCMenuItemSprite* itemFromNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled,
                                                  NSObject* target, SEL selector);
    static CCMenuItemSprite* itemFromNormalSprite(CCNode* normal, CCNode* selected, CCMenuItemBlock block);
    static CCMenuItemSprite* itemFromNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled,
                                                  CCMenuItemBlock block);
    virtual bool initFromNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled, NSObject* target,
                                      SEL selector);
    virtual bool initFromNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled, CCMenuItemBlock block);

    CCNode* normalImage() const { return normalImage_; }
    CCNode* selectedImage() const { return selectedImage_; }
    CCNode* disabledImage() const { return disabledImage_; }
    void setNormalImage(CCNode* image);
    void setSelectedImage(CCNode* image);
    void setDisabledImage(CCNode* image);

    ccColor3B color() const override;
    void setColor(ccColor3B color) override;
    GLubyte opacity() const override;
    void setOpacity(GLubyte opacity) override;

    void selected() override;
    void unselected() override;
    void setIsEnabled(bool enabled) override;

protected:
    CCNode* normalImage_ = nullptr;
    CCNode* selectedImage_ = nullptr;
    CCNode* disabledImage_ = nullptr;
};

class CCMenuItemImage : public CCMenuItemSprite {
    NS_CLASS(CCMenuItemImage, CCMenuItemSprite)

    // An empty name stands for no image (selected and disabled only).
    static CCMenuItemImage* itemFromNormalImage(const std::string& normal, const std::string& selected);
    static CCMenuItemImage* itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                NSObject* target, SEL selector);
    static CCMenuItemImage* itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                const std::string& disabled);
    static CCMenuItemImage* itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                const std::string& disabled, NSObject* target, SEL selector);
    static CCMenuItemImage* itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                CCMenuItemBlock block);
    static CCMenuItemImage* itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                const std::string& disabled, CCMenuItemBlock block);
    bool initFromNormalImage(const std::string& normal, const std::string& selected, const std::string& disabled,
                             NSObject* target, SEL selector);
    bool initFromNormalImage(const std::string& normal, const std::string& selected, const std::string& disabled,
                             CCMenuItemBlock block);
};

class CCMenuItemToggle : public CCMenuItem, public CCRGBAProtocol {
    NS_CLASS(CCMenuItemToggle, CCMenuItem)

    // The list ends at the first null; at least one item is required.
    static CCMenuItemToggle* itemWithTarget(NSObject* target, SEL selector, std::initializer_list<CCMenuItem*> items);
    static CCMenuItemToggle* itemWithBlock(CCMenuItemBlock block, std::initializer_list<CCMenuItem*> items);
    using CCMenuItem::initWithBlock;
    using CCMenuItem::initWithTarget;
    bool initWithTarget(NSObject* target, SEL selector, std::initializer_list<CCMenuItem*> items);
    bool initWithBlock(CCMenuItemBlock block, std::initializer_list<CCMenuItem*> items);

    unsigned selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(unsigned index);
    CCMenuItem* selectedItem() const;
    NSMutableArray* subItems() const { return subItems_; }
    void setSubItems(NSMutableArray* items) { subItems_ = items; }

    ccColor3B color() const override { return color_; }
    void setColor(ccColor3B color) override;
    GLubyte opacity() const override { return opacity_; }
    void setOpacity(GLubyte opacity) override;

    void setIsEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;
    void activate() override;

private:
    bool initWithItems(std::initializer_list<CCMenuItem*> items);
    unsigned selectedIndex_ = 0;
    Ref<NSMutableArray> subItems_;
    GLubyte opacity_ = 0;
    ccColor3B color_ = {0, 0, 0};
};
