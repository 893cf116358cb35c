/*
 * Builds a menu button from a dictionary and turns touches on it into messages to its target.
 * buttonFromDict() allocates the object and initFromDict() fills it, adds it to the target and
 * leaves it hidden until show(). After that isPressed() is the way in: it tests the hit, updates
 * the toggle or list state, and only then calls the handler, which can therefore read the new
 * state from the button it is passed. Image, caption and label change together through
 * setToggled() and setSelectedEntry().
 */
#include "GameEngineImageButton.h"

#include <mutex>

#include "CCTextureCache.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSStringUtilities.h"
#include "GameEngineAudio.h"
#include "GameEngineVuzovedev.h"

NS_IMPLEMENT_CLASS(GameEngineImageButton, CCSprite)

namespace {
// A static inside the function is built at first use, so an opener can be set at any point of the
// start-up.
GameEngineImageButton::SocialOpener& socialOpener() {
    static GameEngineImageButton::SocialOpener opener;
    return opener;
}

// Empty parts are kept: "a,,b" gives three entries, and an empty text gives one empty entry, so
// the result is never an empty list.
std::vector<std::string> splitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}
}  // namespace

GameEngineImageButton* GameEngineImageButton::buttonFromDict(NSDictionary* dict, NSObject* target) {
    return buttonFromDict(staticClass(), dict, target, "GameEngineImageButton");
}

GameEngineImageButton* GameEngineImageButton::buttonFromDict(NSClass* cls, NSDictionary* dict, NSObject* target,
                                                             const std::string& context) {
    // A class that isn't a GameEngineImageButton ends up as null here, just like a missing class.
    auto* button = cls ? dynamic_cast<GameEngineImageButton*>(cls->alloc()) : nullptr;
    if (!button) {
        NSLog("%s: the button class cannot be built", context);
        return nullptr;
    }
    return NSAutorelease(NSInitOwned(button, [&](GameEngineImageButton* b) { return b->initFromDict(dict, target, context); }));
}

bool GameEngineImageButton::initFromDict(NSDictionary* dict, NSObject* target, const std::string& context) {
    const std::string image = resourceName(stringIn(dict, "image"));
    if (image.empty()) {
        NSLog("%s: button without \"image\", skipped", context);
        return false;
    }
    if (!initWithFile(image)) {
        NSLog("%s: image \"%s\" not found, skipped", context, image);
        return false;
    }
    // Kept so that setToggled(false) can bring the first image back.
    imageTexture_ = texture();

    targetLayer_ = target;
    const std::string name = stringIn(dict, "Name");
    // A "Name" of "Play" gives "PlayClicked:". Nothing checks here that the target answers it;
    // that happens at the touch.
    selectorOnTouch_ = NSSelectorFromString(name + "Clicked:");
    selectorOnTouchLeft_ = NSSelectorFromString(name + "ClickedLeft:");
    selectorOnTouchRight_ = NSSelectorFromString(name + "ClickedRight:");
    // Done only after the image has loaded, so a description that fails leaves the target without
    // a new child.
    if (auto* parent = NSCast<CCNode>(target)) parent->addChild(this);

    marginTL_ = CGPointMake(intIn(dict, "margin.left"), intIn(dict, "margin.top"));
    marginBR_ = CGPointMake(intIn(dict, "margin.right"), intIn(dict, "margin.bottom"));
    marginHit_ = CGPointMake(intIn(dict, "hitMargin.x"), intIn(dict, "hitMargin.y"));
    alignH_ = intIn(dict, "align.horizontal");
    alignV_ = intIn(dict, "align.vertical");

    const std::string click = stringIn(dict, "audioClick");
    if (!click.empty()) audioClickPath_ = NSStr::lastPathComponent(click);

    caption_ = stringIn(dict, "caption");
    // Only the low byte counts: 255 stays 255, but 256 becomes 0.
    const GLubyte opacity = static_cast<GLubyte>(intIn(dict, "opacity") & 0xFF);
    const std::string font = resourceName(stringIn(dict, "font"));
    if (!font.empty()) {
        if (CCLabelBMFont* label = labelOrNull(caption_, font, context)) {
            const CGSize box = contentSize();
            CGPoint anchor, at;
            // The anchor is the label edge that gets pinned, so the text grows away from its
            // margin. In a box 100 wide with a right margin of 10, alignment 2 puts the label's
            // right edge at x = 90. Any other value starts the label at the middle.
            switch (alignH_) {
                case 0: anchor.x = 0; at.x = marginTL_.x; break;
                case 1: anchor.x = 0.5f; at.x = box.width / 2; break;
                case 2: anchor.x = 1; at.x = box.width - marginBR_.x; break;
                default: anchor.x = 0; at.x = box.width / 2; break;
            }
            // y runs upwards, so 0 pins the label's top edge below the upper margin and 2 its
            // bottom edge above the lower one.
            switch (alignV_) {
                case 0: anchor.y = 1; at.y = box.height - marginTL_.y; break;
                case 1: anchor.y = 0.5f; at.y = box.height / 2; break;
                case 2: anchor.y = 0; at.y = marginBR_.y; break;
                default: anchor.y = 0; at.y = box.height / 2; break;
            }
            label->setAnchorPoint(anchor);
            label->setPosition(at);
            if (intIn(dict, "color.useFromFont") == 0) label->setColor(colorFrom(intIn(dict, "color")));
            label->setOpacity(opacity);
            addChild(label);
            label_ = label;
        }
    }

    buttonType_ = intIn(dict, "type");
    if (buttonType_ == ListSwitch) {
        // The caption holds the whole list at this point. The entries must be split off before
        // setSelectedEntry(0) overwrites it: "On,Off" becomes two entries and the caption "On".
        setListEntriesFromString(caption_);
        setSelectedEntry(0);
    } else if (buttonType_ == Toggle) {
        const std::string alternate =
            NSStr::stringByReplacingOccurrencesOfString(stringIn(dict, "imageAlternate"), "-hd", "");
        if (!alternate.empty()) {
            imageAlternateTexture_ = CCTextureCache::sharedTextureCache()->addImage(alternate);
            // The button is still built; setToggled() then keeps the first image and changes only
            // the caption.
            if (!imageAlternateTexture_) NSLog("%s: alternate image \"%s\" not found", context, alternate);
        }
        captionAlternate_ = stringIn(dict, "captionAlternate");
    }

    const CGPoint position = CGPointMake(intIn(dict, "position.x"), intIn(dict, "position.y"));
    setPosition(position);
    // Comes after label_ is set, because the override passes the value on to the label.
    setOpacity(opacity);
    setRotation(static_cast<float>(intIn(dict, "rotation")));
    initialPosition_ = position;
    hide();
    return true;
}

bool GameEngineImageButton::checkTouchHit(CGPoint point) {
    // Testing in the button's own space takes its position, scale and rotation into account. A 100
    // x 40 button with hit margins 10 and 5 takes local x from -10 to 110 and y from -5 to 45.
    const CGPoint local = convertToNodeSpace(point);
    const CGSize size = contentSize();
    const CGRect area = CGRectMake(-marginHit_.x, -marginHit_.y, size.width + 2 * marginHit_.x,
                                   size.height + 2 * marginHit_.y);
    return CGRectContainsPoint(area, local);
}

void GameEngineImageButton::send(SEL selector) {
    if (targetLayer_ && targetLayer_->respondsToSelector(selector)) targetLayer_->performSelector(selector, NSArg(static_cast<NSObject*>(this)));
}

bool GameEngineImageButton::isPressed(CGPoint point) {
    // Only a fully opaque button reacts, so one that is still fading lets the touch pass on.
    if (opacity() != 255 || !visible() || !checkTouchHit(point)) return false;
    if (!targetLayer_) return true;
    // Kept alive through the handler, which may release the layer's hold.
    Ref<GameEngineImageButton> self(this);
    switch (buttonType_) {
        case Toggle:
            // Flipped before the handler runs, and also when the target doesn't answer the
            // selector.
            setToggled(!toggled_);
            [[fallthrough]];
        case Plain:
            // The click sound depends on the handler here; the social and list types below play it
            // regardless.
            if (targetLayer_->respondsToSelector(selectorOnTouch_)) {
                playClickAudio();
                send(selectorOnTouch_);
            }
            return true;
        case Leaderboard:
        case Achievements:
        case Community:
        case GameCenterLeaderboard: {
            // In the order of the Type values, which must stay consecutive: Community is 4, so 4 -
            // 2 picks "openCommunity".
            static const char* const messages[] = {"openLeaderboard", "openAchievements", "openCommunity",
                                                   "openGameCenterLeaderboard"};
            playClickAudio();
            const std::string message = messages[buttonType_ - Leaderboard];
            if (socialOpener())
                socialOpener()(message);
            else
                GameEngineVuzovedev::Instance()->openByName(message);
            return true;
        }
        case ListSwitch: {
            playClickAudio();
            const float x = position().x, w = contentSize().width;
            const int count = countEntries();
            // The outer thirds step and the middle one doesn't, taking position() as the button's
            // centre. At x = 200 and w = 90, a touch below 185 steps back and one above 215 steps
            // forward.
            if (point.x < x - w / 2 + w / 3) {
                // Stepping back from entry 0 wraps to the last one: with three entries, 0 becomes
                // 2. Stepping forward from the last returns to 0.
                setSelectedEntry(count == 0 ? 0 : (selectedEntry_ == 0 ? count - 1 : selectedEntry_ - 1));
                send(selectorOnTouchLeft_);
            } else if (point.x > x + w / 2 - w / 3) {
                setSelectedEntry(selectedEntry_ + 1 >= count ? 0 : selectedEntry_ + 1);
                send(selectorOnTouchRight_);
            }
            // Sent for a touch in the middle third too, where the selection hasn't changed.
            send(selectorOnTouch_);
            return true;
        }
        default:
            // An unknown type still claims the touch, without a sound or a message.
            return true;
    }
}

void GameEngineImageButton::showCaption(const std::string& text) {
    if (label_) label_->setString(text);
}

void GameEngineImageButton::setToggled(bool toggled) {
    if (toggled == toggled_) return;
    toggled_ = toggled;
    // Falls back to the first image when there is no alternate one.
    CCTexture2D* shown = toggled && imageAlternateTexture_ ? imageAlternateTexture_.get() : imageTexture_.get();
    if (shown) {
        setTexture(shown);
        // The two images may differ in size, so the sprite takes the full rectangle of the one
        // shown.
        setTextureRect(CGRectMake(0, 0, shown->contentSize().width, shown->contentSize().height));
    }
    showCaption(toggled && !captionAlternate_.empty() ? captionAlternate_ : caption_);
}

void GameEngineImageButton::setSelectedEntry(int index) {
    if (index < 0 || index >= countEntries()) index = 0;
    selectedEntry_ = index;
    // The caption follows the selection, so caption() gives the current entry. With an empty list
    // it keeps its old text.
    if (index < countEntries()) caption_ = entries_[static_cast<size_t>(index)];
    showCaption(caption_);
}

void GameEngineImageButton::setListEntriesFromString(const std::string& text) {
    entries_ = splitAtCommas(text);
    // An index that still fits is kept, and the caption and label then show the old text until
    // setSelectedEntry() is called.
    if (selectedEntry_ >= countEntries()) setSelectedEntry(0);
}

void GameEngineImageButton::setOpacity(GLubyte opacity) {
    CCSprite::setOpacity(opacity);
    if (label_) label_->setOpacity(opacity);
}

void GameEngineImageButton::show() {
    setVisible(true);
    if (label_) label_->setVisible(true);
}

void GameEngineImageButton::hide() {
    setVisible(false);
    if (label_) label_->setVisible(false);
}

void GameEngineImageButton::playClickAudio() {
    if (audioClickPath_.empty()) return;
    lastClickSource_ = GameEngineAudio::Instance()->playEffect(audioClickPath_);
}

GameEngineImageButton::SocialOpener GameEngineImageButton::setSocialOpener(SocialOpener opener) {
    // The old opener is handed back so that a caller can restore it later. Setting an empty one
    // sends the social types to GameEngineVuzovedev again.
    SocialOpener previous = std::move(socialOpener());
    socialOpener() = std::move(opener);
    return previous;
}
