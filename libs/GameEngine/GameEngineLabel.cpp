/*
 * Builds a menu label from its description in a fixed order: font check, text, placement, look,
 * and last the attachment to the target. A font problem ends the work before the target is
 * touched, so a failed label leaves nothing behind in the layer.
 */
#include "GameEngineLabel.h"

#include "Foundation/NSFileManager.h"
#include "Foundation/NSLog.h"
#include "Support/CCFileUtils.h"

NS_IMPLEMENT_CLASS(GameEngineLabel, CCLabelBMFont)

GameEngineLabel* GameEngineLabel::labelFromDict(NSDictionary* dict, NSObject* target) {
    return labelFromDict(dict, target, "GameEngineLabel");
}

GameEngineLabel* GameEngineLabel::labelFromDict(NSDictionary* dict, NSObject* target, const std::string& context) {
    return NSMakeAutoreleased<GameEngineLabel>(
        [&](GameEngineLabel* l) { return l->initFromDict(dict, target, context); });
}

bool GameEngineLabel::initFromDict(NSDictionary* dict, NSObject* target, const std::string& context) {
    const std::string font = resourceName(stringIn(dict, "font"));
    // An unreadable font is a fault of the menu file: logged, the label left out.
    if (font.empty() || !NSFileManager::defaultManager()->fileExistsAtPath(CCFileUtils::fullPathFromRelativePath(font))) {
        NSLog("%s: font \"%s\" not found, label skipped", context, font);
        return false;
    }
    // A font file that exists can still be malformed and throw while being parsed; catching it
    // here costs one label instead of the whole menu.
    try {
        if (!initWithString(stringIn(dict, "caption"), font)) {
            NSLog("%s: font \"%s\" could not be loaded, label skipped", context, font);
            return false;
        }
    } catch (const NSException& e) {
        NSLog("%s: font \"%s\" could not be read (%s), label skipped", context, font, e.reason());
        return false;
    }

    const float px = intIn(dict, "position.x"), py = intIn(dict, "position.y");
    const float sx = intIn(dict, "size.x"), sy = intIn(dict, "size.y");
    const float left = intIn(dict, "margin.left"), top = intIn(dict, "margin.top");
    const float right = intIn(dict, "margin.right"), bottom = intIn(dict, "margin.bottom");
    CGPoint anchor, at;
    // The position is the centre of the box, and the anchor sits on the edge the text is aligned
    // to. With x 100, width 80 and margins of 10, left alignment starts the text at 70, right
    // alignment ends it at 130, and centring uses 100 and ignores the margins.
    switch (intIn(dict, "align.horizontal")) {
        case 0: anchor.x = 0; at.x = px - sx / 2 + left; break;
        case 1: anchor.x = 0.5f; at.x = px; break;
        case 2: anchor.x = 1; at.x = px + sx / 2 - right; break;
        default: anchor.x = 0; at.x = px; break;
    }
    // The y axis points up, so the top edge is the larger value: y 50, height 40 and a top margin
    // of 5 put the top of the text at 65.
    switch (intIn(dict, "align.vertical")) {
        case 0: anchor.y = 1; at.y = py + sy / 2 - top; break;
        case 1: anchor.y = 0.5f; at.y = py; break;
        case 2: anchor.y = 0; at.y = py - sy / 2 + bottom; break;
        default: anchor.y = 0; at.y = py; break;
    }
    setAnchorPoint(anchor);
    setPosition(at);
    if (intIn(dict, "color.useFromFont") == 0) setColor(colorFrom(intIn(dict, "color")));
    // Only the low eight bits count: 255 is opaque, while 256 wraps to 0 and is invisible.
    setOpacity(static_cast<GLubyte>(intIn(dict, "opacity") & 0xFF));
    setRotation(static_cast<float>(intIn(dict, "rotation")));

    targetLayer_ = target;
    // A target that is not a CCNode is still remembered, but the label then gets no parent.
    if (auto* parent = NSCast<CCNode>(target)) parent->addChild(this);
    initialPosition_ = at;
    hide();
    return true;
}
