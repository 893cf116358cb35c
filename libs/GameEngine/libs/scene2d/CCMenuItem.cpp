/*
 * Implements the items a menu shows: a base item that holds a callback, and kinds that draw
 * themselves with a label, with up to three images, or with one of several sub-items. A menu sends
 * selected() and unselected() as the finger comes and goes, then activate(), which ends in the
 * base class running the block or the target's selector. Subclasses add their look around those
 * calls and pass them on to the base. The block initialisers build on the target form, called with
 * nulls, and store the block only after it succeeds.
 */
#include "CCMenuItem.h"

#include <limits>

#include "CCActionInterval.h"
#include "CCLabelAtlas.h"
#include "CCLabelTTF.h"
#include "CCSprite.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Support/CGPointExtension.h"

namespace {

// Gives null for a null node as well as for one without the protocol. Callers that use the result
// untested rely on the check made when the node was set.
CCRGBAProtocol* rgbaProtocolOf(CCNode* node) { return dynamic_cast<CCRGBAProtocol*>(node); }

}  // namespace

// ---------------------------------------------------------------------------
// CCMenuItem

NS_IMPLEMENT_CLASS(CCMenuItem, CCNode)

CCMenuItem* CCMenuItem::itemWithTarget(NSObject* target, SEL selector) {
    return NSMakeAutoreleased<CCMenuItem>([&](CCMenuItem* i) { return i->initWithTarget(target, selector); });
}

CCMenuItem* CCMenuItem::itemWithBlock(CCMenuItemBlock block) {
    return NSMakeAutoreleased<CCMenuItem>([&](CCMenuItem* i) { return i->initWithBlock(std::move(block)); });
}

// The real initialisers call CCNode::init directly and so do not run into this override.
bool CCMenuItem::init() {
    NSAssert(false, "MenuItemInit: Init not supported.");
    return false;
}

// Needs both target and selector: with one missing the item is still made, but activate() does
// nothing unless a block is set later.
bool CCMenuItem::initWithTarget(NSObject* target, SEL selector) {
    if (!CCNode::init()) return false;
    anchorPoint_ = ccp(0.5f, 0.5f);
    target_ = nullptr;
    selector_ = nullptr;
    passesSender_ = false;
    if (target && selector) {
        target_ = target;
        selector_ = selector;
        // A method with a parameter gets the item as its sender.
        const NSMethod* m = target->getClass()->lookup(selector);
        // Settled once here, so activate() need not look the method up again. A selector the class
        // does not know counts as taking no sender.
        passesSender_ = m && m->argumentCount >= 1;
    }
    isEnabled_ = true;
    isSelected_ = false;
    return true;
}

bool CCMenuItem::initWithBlock(CCMenuItemBlock block) {
    if (!initWithTarget(nullptr, nullptr)) return false;
    block_ = std::move(block);
    return true;
}

// A block wins over a target, and an item with neither does nothing. The isEnabled_ test covers
// the subclasses too, since their overrides end in this call.
void CCMenuItem::activate() {
    if (!isEnabled_) return;
    if (block_) {
        block_(this);
    } else if (target_) {
        if (passesSender_)
            target_->performSelector(selector_, NSArg(static_cast<NSObject*>(this)));
        else
            target_->performSelector(selector_);
    }
}

// The base only records the flag; how a press looks is left to the subclasses.
void CCMenuItem::selected() { isSelected_ = true; }
void CCMenuItem::unselected() { isSelected_ = false; }
void CCMenuItem::setIsEnabled(bool enabled) { isEnabled_ = enabled; }

// The box in the parent's coordinates, unscaled: at position (100, 50) with size 40 x 20 and
// anchor (0.5, 0.5) its origin is (80, 40).
CGRect CCMenuItem::rect() const {
    return CGRectMake(position_.x - contentSize_.width * anchorPoint_.x,
                      position_.y - contentSize_.height * anchorPoint_.y, contentSize_.width, contentSize_.height);
}

// ---------------------------------------------------------------------------
// CCMenuItemLabel

NS_IMPLEMENT_CLASS(CCMenuItemLabel, CCMenuItem)

CCMenuItemLabel* CCMenuItemLabel::itemWithLabel(CCNode* label, NSObject* target, SEL selector) {
    return NSMakeAutoreleased<CCMenuItemLabel>(
        [&](CCMenuItemLabel* i) { return i->initWithLabel(label, target, selector); });
}

CCMenuItemLabel* CCMenuItemLabel::itemWithLabel(CCNode* label) { return itemWithLabel(label, nullptr, nullptr); }

CCMenuItemLabel* CCMenuItemLabel::itemWithLabel(CCNode* label, CCMenuItemBlock block) {
    return NSMakeAutoreleased<CCMenuItemLabel>(
        [&](CCMenuItemLabel* i) { return i->initWithLabel(label, std::move(block)); });
}

bool CCMenuItemLabel::initWithLabel(CCNode* label, NSObject* target, SEL selector) {
    if (!CCMenuItem::initWithTarget(target, selector)) return false;
    originalScale_ = 1.0f;
    colorBackup_ = ccc3(255, 255, 255);
    disabledColor_ = ccc3(126, 126, 126);
    setLabel(label);
    return true;
}

bool CCMenuItemLabel::initWithLabel(CCNode* label, CCMenuItemBlock block) {
    if (!initWithLabel(label, nullptr, nullptr)) return false;
    block_ = std::move(block);
    return true;
}

// Swaps the label child and takes its size as the item's own, so the touch area matches the text.
// A null label only removes the old one; the content size then stays as it was.
void CCMenuItemLabel::setLabel(CCNode* label) {
    // Setting the same label again would otherwise remove it with cleanup and add it back.
    if (label == label_) return;
    // The other methods use both casts without a test, so a label lacking either protocol has to
    // fail here.
    NSAssert(!label || (dynamic_cast<CCLabelProtocol*>(label) && rgbaProtocolOf(label)),
             "Label must have a text and a colour");
    if (label_) removeChild(label_, true);
    label_ = label;
    if (!label) return;
    addChild(label);
    // The item's content box starts at its lower left corner, so a label anchored there fills it
    // exactly.
    label->setAnchorPoint(ccp(0, 0));
    setContentSize(label->contentSize());
}

void CCMenuItemLabel::setString(const std::string& string) {
    if (!label_) return;
    dynamic_cast<CCLabelProtocol*>(label_)->setString(string);
    // New text can change the label's size, and the touch area has to follow it.
    setContentSize(label_->contentSize());
}

// Colour and opacity live in the label alone; without one the getters give black and 0 and the
// setters do nothing.
ccColor3B CCMenuItemLabel::color() const { return label_ ? rgbaProtocolOf(label_)->color() : ccc3(0, 0, 0); }
void CCMenuItemLabel::setColor(ccColor3B color) {
    if (label_) rgbaProtocolOf(label_)->setColor(color);
}
GLubyte CCMenuItemLabel::opacity() const { return label_ ? rgbaProtocolOf(label_)->opacity() : 0; }
void CCMenuItemLabel::setOpacity(GLubyte opacity) {
    if (label_) rgbaProtocolOf(label_)->setOpacity(opacity);
}

void CCMenuItemLabel::setIsEnabled(bool enabled) {
    // Acts only on a real change. Disabling twice would otherwise save the disabled colour as the
    // backup, and enabling would then leave the label grey.
    if (isEnabled_ != enabled && label_) {
        if (!enabled) {
            colorBackup_ = rgbaProtocolOf(label_)->color();
            rgbaProtocolOf(label_)->setColor(disabledColor_);
        } else {
            rgbaProtocolOf(label_)->setColor(colorBackup_);
        }
    }
    // Comes last, because the test above compares with the old flag.
    CCMenuItem::setIsEnabled(enabled);
}

void CCMenuItemLabel::selected() {
    if (!isEnabled_) return;
    CCMenuItem::selected();
    // The resting scale is remembered only when no zoom runs, so a quick
    // press after a release does not start from a half-zoomed scale.
    if (getActionByTag(kCCZoomActionTag))
        stopActionByTag(kCCZoomActionTag);
    else
        originalScale_ = scale();
    // The target is worked out from the resting scale: from 1.0 it is 1.2, and a second press
    // caught at 1.1 on the way back still aims at 1.2, not 1.32.
    CCAction* zoom = CCScaleTo::actionWithDuration(0.1f, originalScale_ * 1.2f);
    zoom->setTag(kCCZoomActionTag);
    runAction(zoom);
}

void CCMenuItemLabel::unselected() {
    if (!isEnabled_) return;
    CCMenuItem::unselected();
    // The zoom in may still be running; two scale actions at once would both write the item's
    // scale.
    stopActionByTag(kCCZoomActionTag);
    CCAction* zoom = CCScaleTo::actionWithDuration(0.1f, originalScale_);
    zoom->setTag(kCCZoomActionTag);
    runAction(zoom);
}

void CCMenuItemLabel::activate() {
    if (!isEnabled_) return;
    // Stops every action on the item, not only the zoom, then sets the scale at once, so the
    // callback finds the item at its resting size. The menu calls unselected() just before, so a
    // shrinking zoom is normally running here.
    stopAllActions();
    setScale(originalScale_);
    CCMenuItem::activate();
}

// ---------------------------------------------------------------------------
// CCMenuItemAtlasFont

NS_IMPLEMENT_CLASS(CCMenuItemAtlasFont, CCMenuItemLabel)

CCMenuItemAtlasFont* CCMenuItemAtlasFont::itemFromString(const std::string& value, const std::string& charMapFile,
                                                         int itemWidth, int itemHeight, char startCharMap) {
    return itemFromString(value, charMapFile, itemWidth, itemHeight, startCharMap, nullptr, nullptr);
}

CCMenuItemAtlasFont* CCMenuItemAtlasFont::itemFromString(const std::string& value, const std::string& charMapFile,
                                                         int itemWidth, int itemHeight, char startCharMap,
                                                         NSObject* target, SEL selector) {
    return NSMakeAutoreleased<CCMenuItemAtlasFont>([&](CCMenuItemAtlasFont* i) {
        return i->initFromString(value, charMapFile, itemWidth, itemHeight, startCharMap, target, selector);
    });
}

CCMenuItemAtlasFont* CCMenuItemAtlasFont::itemFromString(const std::string& value, const std::string& charMapFile,
                                                         int itemWidth, int itemHeight, char startCharMap,
                                                         CCMenuItemBlock block) {
    return NSMakeAutoreleased<CCMenuItemAtlasFont>([&](CCMenuItemAtlasFont* i) {
        return i->initFromString(value, charMapFile, itemWidth, itemHeight, startCharMap, std::move(block));
    });
}

bool CCMenuItemAtlasFont::initFromString(const std::string& value, const std::string& charMapFile, int itemWidth,
                                         int itemHeight, char startCharMap, NSObject* target, SEL selector) {
    NSAssert(!value.empty(), "value length must be greater than 0");
    // The cast to unsigned char keeps start characters above 127 positive where char is signed.
    CCLabelAtlas* label =
        CCLabelAtlas::labelWithString(value, charMapFile, static_cast<unsigned>(itemWidth),
                                      static_cast<unsigned>(itemHeight), static_cast<unsigned char>(startCharMap));
    if (!label) return false;
    return initWithLabel(label, target, selector);
}

bool CCMenuItemAtlasFont::initFromString(const std::string& value, const std::string& charMapFile, int itemWidth,
                                         int itemHeight, char startCharMap, CCMenuItemBlock block) {
    if (!initFromString(value, charMapFile, itemWidth, itemHeight, startCharMap, nullptr, nullptr)) return false;
    block_ = std::move(block);
    return true;
}

// ---------------------------------------------------------------------------
// CCMenuItemFont

NS_IMPLEMENT_CLASS(CCMenuItemFont, CCMenuItemLabel)

namespace {
// Shared by all font items and read when an item is made, so a change affects later items only.
unsigned g_fontSize = 32;
// A static inside the function is built at first use, so the name can be read even while other
// statics are still being set up.
std::string& defaultFontName() {
    static std::string name = "Marker Felt";
    return name;
}
}  // namespace

void CCMenuItemFont::setFontSize(unsigned size) { g_fontSize = size; }
unsigned CCMenuItemFont::fontSize() { return g_fontSize; }
void CCMenuItemFont::setFontName(const std::string& name) { defaultFontName() = name; }
const std::string& CCMenuItemFont::fontName() { return defaultFontName(); }

CCMenuItemFont* CCMenuItemFont::itemFromString(const std::string& value) {
    return itemFromString(value, nullptr, nullptr);
}

CCMenuItemFont* CCMenuItemFont::itemFromString(const std::string& value, NSObject* target, SEL selector) {
    return NSMakeAutoreleased<CCMenuItemFont>(
        [&](CCMenuItemFont* i) { return i->initFromString(value, target, selector); });
}

CCMenuItemFont* CCMenuItemFont::itemFromString(const std::string& value, CCMenuItemBlock block) {
    return NSMakeAutoreleased<CCMenuItemFont>(
        [&](CCMenuItemFont* i) { return i->initFromString(value, std::move(block)); });
}

bool CCMenuItemFont::initFromString(const std::string& value, NSObject* target, SEL selector) {
    NSAssert(!value.empty(), "Value length must be greater than 0");
    CCLabelTTF* label = CCLabelTTF::labelWithString(value, fontName(), static_cast<float>(fontSize()));
    if (!label) return false;
    return initWithLabel(label, target, selector);
}

bool CCMenuItemFont::initFromString(const std::string& value, CCMenuItemBlock block) {
    if (!initFromString(value, nullptr, nullptr)) return false;
    block_ = std::move(block);
    return true;
}

// ---------------------------------------------------------------------------
// CCMenuItemSprite

NS_IMPLEMENT_CLASS(CCMenuItemSprite, CCMenuItem)

CCMenuItemSprite* CCMenuItemSprite::itemFromNormalSprite(CCNode* normal, CCNode* selected) {
    // The shorter factories all end in one of the two forms that also take a disabled image.
    return itemFromNormalSprite(normal, selected, nullptr, nullptr, nullptr);
}

CCMenuItemSprite* CCMenuItemSprite::itemFromNormalSprite(CCNode* normal, CCNode* selected, NSObject* target,
                                                         SEL selector) {
    return itemFromNormalSprite(normal, selected, nullptr, target, selector);
}

CCMenuItemSprite* CCMenuItemSprite::itemFromNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled,
                                                         NSObject* target, SEL selector) {
    return NSMakeAutoreleased<CCMenuItemSprite>(
        [&](CCMenuItemSprite* i) { return i->initFromNormalSprite(normal, selected, disabled, target, selector); });
}

CCMenuItemSprite* CCMenuItemSprite::itemFromNormalSprite(CCNode* normal, CCNode* selected, CCMenuItemBlock block) {
    return itemFromNormalSprite(normal, selected, nullptr, std::move(block));
}

CCMenuItemSprite* CCMenuItemSprite::itemFromNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled,
                                                         CCMenuItemBlock block) {
    return NSMakeAutoreleased<CCMenuItemSprite>(
        [&](CCMenuItemSprite* i) { return i->initFromNormalSprite(normal, selected, disabled, std::move(block)); });
}

bool CCMenuItemSprite::initFromNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled, NSObject* target,
                                            SEL selector) {
    // Only the normal image is required; the selected and disabled ones may be null, and the item
    // then falls back on the normal look.
    NSAssert(normal, "Normal image must not be nil");
    if (!CCMenuItem::initWithTarget(target, selector)) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    // Taken from the normal image alone, so the touch area does not change when another image
    // shows.
    setContentSize(normal->contentSize());
    return true;
}

bool CCMenuItemSprite::initFromNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled,
                                            CCMenuItemBlock block) {
    if (!initFromNormalSprite(normal, selected, disabled, nullptr, nullptr)) return false;
    block_ = std::move(block);
    return true;
}

namespace {
// Swaps one of the item's looks: the old node leaves, the new one joins.
void replaceImage(CCNode* item, CCNode*& slot, CCNode* image, bool visible) {
    // Without this, setting the current image again would take it out of the tree with cleanup and
    // add it back.
    if (image == slot) return;
    // The colour and opacity methods use the cast untested, so an image without the protocol has
    // to fail here.
    NSAssert(!image || rgbaProtocolOf(image), "Menu images must have a colour");
    if (image) {
        image->setAnchorPoint(ccp(0, 0));
        image->setVisible(visible);
    }
    if (slot) item->removeChild(slot, true);
    if (image) item->addChild(image);
    slot = image;
}
}  // namespace

// A new image starts with the look of an item at rest: normal shown, the other two hidden.
void CCMenuItemSprite::setNormalImage(CCNode* image) { replaceImage(this, normalImage_, image, true); }
void CCMenuItemSprite::setSelectedImage(CCNode* image) { replaceImage(this, selectedImage_, image, false); }
void CCMenuItemSprite::setDisabledImage(CCNode* image) { replaceImage(this, disabledImage_, image, false); }

// The normal image answers for all three, since the setters give them the same value.
ccColor3B CCMenuItemSprite::color() const {
    return normalImage_ ? rgbaProtocolOf(normalImage_)->color() : ccc3(0, 0, 0);
}
GLubyte CCMenuItemSprite::opacity() const { return normalImage_ ? rgbaProtocolOf(normalImage_)->opacity() : 0; }

void CCMenuItemSprite::setColor(ccColor3B color) {
    for (CCNode* n : {normalImage_, selectedImage_, disabledImage_})
        if (n) rgbaProtocolOf(n)->setColor(color);
}

void CCMenuItemSprite::setOpacity(GLubyte opacity) {
    for (CCNode* n : {normalImage_, selectedImage_, disabledImage_})
        if (n) rgbaProtocolOf(n)->setOpacity(opacity);
}

namespace {
// Takes a value for all three looks, so a caller cannot forget to hide an earlier one; absent
// images are passed over.
void showLooks(CCNode* normal, bool n, CCNode* selected, bool s, CCNode* disabled, bool d) {
    if (normal) normal->setVisible(n);
    if (selected) selected->setVisible(s);
    if (disabled) disabled->setVisible(d);
}
}  // namespace

void CCMenuItemSprite::selected() {
    CCMenuItem::selected();
    // Without a selected image the normal one stays visible, or the item would vanish while
    // pressed.
    showLooks(normalImage_, !selectedImage_, selectedImage_, true, disabledImage_, false);
}

void CCMenuItemSprite::unselected() {
    CCMenuItem::unselected();
    showLooks(normalImage_, true, selectedImage_, false, disabledImage_, false);
}

void CCMenuItemSprite::setIsEnabled(bool enabled) {
    CCMenuItem::setIsEnabled(enabled);
    // An item without a disabled image keeps its normal look when disabled, as hiding that would
    // leave nothing to see.
    if (enabled || !disabledImage_)
        showLooks(normalImage_, true, selectedImage_, false, disabledImage_, false);
    else
        showLooks(normalImage_, false, selectedImage_, false, disabledImage_, true);
}

// ---------------------------------------------------------------------------
// CCMenuItemImage

NS_IMPLEMENT_CLASS(CCMenuItemImage, CCMenuItemSprite)

CCMenuItemImage* CCMenuItemImage::itemFromNormalImage(const std::string& normal, const std::string& selected) {
    return itemFromNormalImage(normal, selected, "", nullptr, nullptr);
}

CCMenuItemImage* CCMenuItemImage::itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                      NSObject* target, SEL selector) {
    return itemFromNormalImage(normal, selected, "", target, selector);
}

CCMenuItemImage* CCMenuItemImage::itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                      const std::string& disabled) {
    return itemFromNormalImage(normal, selected, disabled, nullptr, nullptr);
}

CCMenuItemImage* CCMenuItemImage::itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                      const std::string& disabled, NSObject* target, SEL selector) {
    return NSMakeAutoreleased<CCMenuItemImage>(
        [&](CCMenuItemImage* i) { return i->initFromNormalImage(normal, selected, disabled, target, selector); });
}

CCMenuItemImage* CCMenuItemImage::itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                      CCMenuItemBlock block) {
    return itemFromNormalImage(normal, selected, "", std::move(block));
}

CCMenuItemImage* CCMenuItemImage::itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                      const std::string& disabled, CCMenuItemBlock block) {
    return NSMakeAutoreleased<CCMenuItemImage>(
        [&](CCMenuItemImage* i) { return i->initFromNormalImage(normal, selected, disabled, std::move(block)); });
}

bool CCMenuItemImage::initFromNormalImage(const std::string& normal, const std::string& selected,
                                          const std::string& disabled, NSObject* target, SEL selector) {
    // A missing normal image makes no item, rather than an item without a look.
    CCNode* normalSprite = CCSprite::spriteWithFile(normal);
    if (!normalSprite) return false;
    // An empty name leaves that look out. A name that yields no sprite ends the same way, as null
    // is accepted for both of these.
    CCNode* selectedSprite = selected.empty() ? nullptr : CCSprite::spriteWithFile(selected);
    CCNode* disabledSprite = disabled.empty() ? nullptr : CCSprite::spriteWithFile(disabled);
    return initFromNormalSprite(normalSprite, selectedSprite, disabledSprite, target, selector);
}

bool CCMenuItemImage::initFromNormalImage(const std::string& normal, const std::string& selected,
                                          const std::string& disabled, CCMenuItemBlock block) {
    if (!initFromNormalImage(normal, selected, disabled, nullptr, nullptr)) return false;
    block_ = std::move(block);
    return true;
}

// ---------------------------------------------------------------------------
// CCMenuItemToggle

NS_IMPLEMENT_CLASS(CCMenuItemToggle, CCMenuItem)

CCMenuItemToggle* CCMenuItemToggle::itemWithTarget(NSObject* target, SEL selector,
                                                   std::initializer_list<CCMenuItem*> items) {
    return NSMakeAutoreleased<CCMenuItemToggle>(
        [&](CCMenuItemToggle* t) { return t->initWithTarget(target, selector, items); });
}

CCMenuItemToggle* CCMenuItemToggle::itemWithBlock(CCMenuItemBlock block, std::initializer_list<CCMenuItem*> items) {
    return NSMakeAutoreleased<CCMenuItemToggle>(
        [&](CCMenuItemToggle* t) { return t->initWithBlock(std::move(block), items); });
}

bool CCMenuItemToggle::initWithTarget(NSObject* target, SEL selector, std::initializer_list<CCMenuItem*> items) {
    // The base initialiser must come first, since initWithItems adds a child to this node.
    if (!CCMenuItem::initWithTarget(target, selector)) return false;
    return initWithItems(items);
}

bool CCMenuItemToggle::initWithBlock(CCMenuItemBlock block, std::initializer_list<CCMenuItem*> items) {
    if (!CCMenuItem::initWithBlock(std::move(block))) return false;
    return initWithItems(items);
}

bool CCMenuItemToggle::initWithItems(std::initializer_list<CCMenuItem*> items) {
    // Holds all the choices, while just the current one is a child of the toggle.
    subItems_ = NSMutableArray::arrayWithCapacity(2);
    for (CCMenuItem* item : items) {
        if (!item) break;
        subItems_->addObject(item);
    }
    // selectedItem() and the modulo in activate() both need at least one entry.
    NSAssert(subItems_->count() > 0, "A toggle needs at least one item");
    // Not a valid index, so that selecting the first counts as a change.
    selectedIndex_ = std::numeric_limits<unsigned>::max();
    setSelectedIndex(0);
    return true;
}

CCMenuItem* CCMenuItemToggle::selectedItem() const {
    return static_cast<CCMenuItem*>(subItems_->objectAtIndex(selectedIndex_));
}

// Swaps the child shown. The index changes first because selectedItem() reads it, and the shared
// tag finds the old child without knowing its index.
void CCMenuItemToggle::setSelectedIndex(unsigned index) {
    if (index == selectedIndex_) return;
    NSAssert(index < subItems_->count(), "Toggle index out of range");
    selectedIndex_ = index;
    // No cleanup, as the item stays in subItems_ and may be shown again later.
    removeChildByTag(kCCCurrentItemTag, false);
    CCMenuItem* item = selectedItem();
    addChild(item, 0, kCCCurrentItemTag);
    CGSize s = item->contentSize();
    setContentSize(s);
    // Menu items are anchored at their centre by default, so a 40 x 20 item placed at (20, 10)
    // fills the toggle's box from (0, 0).
    item->setPosition(ccp(s.width / 2, s.height / 2));
}

void CCMenuItemToggle::setColor(ccColor3B color) {
    color_ = color;
    // Hidden sub-items are set too, so the next one to show already has the colour; those without
    // the protocol are skipped.
    for (unsigned i = 0; i < subItems_->count(); ++i)
        if (CCRGBAProtocol* c = dynamic_cast<CCRGBAProtocol*>(subItems_->objectAtIndex(i))) c->setColor(color);
}

void CCMenuItemToggle::setOpacity(GLubyte opacity) {
    opacity_ = opacity;
    for (unsigned i = 0; i < subItems_->count(); ++i)
        if (CCRGBAProtocol* c = dynamic_cast<CCRGBAProtocol*>(subItems_->objectAtIndex(i))) c->setOpacity(opacity);
}

void CCMenuItemToggle::setIsEnabled(bool enabled) {
    CCMenuItem::setIsEnabled(enabled);
    // Every sub-item gets the flag, since label items test their own before reacting and image
    // items change their look with it.
    for (unsigned i = 0; i < subItems_->count(); ++i)
        static_cast<CCMenuItem*>(subItems_->objectAtIndex(i))->setIsEnabled(enabled);
}

void CCMenuItemToggle::selected() {
    CCMenuItem::selected();
    selectedItem()->selected();
}

void CCMenuItemToggle::unselected() {
    CCMenuItem::unselected();
    selectedItem()->unselected();
}

// Steps on and wraps round: with 3 items, index 2 gives 3 % 3 = 0. With a single item the index
// stays 0 and setSelectedIndex returns early. The sub-item's own activate() is not called, so the
// toggle's callback runs and the sub-item's does not.
void CCMenuItemToggle::activate() {
    // The callback sees the new index.
    if (isEnabled_) setSelectedIndex((selectedIndex_ + 1) % subItems_->count());
    CCMenuItem::activate();
}
