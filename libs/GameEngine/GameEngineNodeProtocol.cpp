/*
 * Reads names, numbers and colours from menu element descriptions, builds their text labels and
 * tests touches on list buttons. The readers answer an empty string or zero for a null dictionary,
 * so callers can chain them without checks.
 */
#include "GameEngineNodeProtocol.h"

#include "CCLabelBMFont.h"
#include "CCNode.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringUtilities.h"
#include "Support/CCFileUtils.h"

std::string GameEngineNodeProtocol::resourceName(const std::string& value) {
    // The path goes first, then the marker: "fonts/menu-hd.fnt" becomes "menu.fnt".
    return NSStr::stringByReplacingOccurrencesOfString(NSStr::lastPathComponent(value), "-hd", "");
}

std::string GameEngineNodeProtocol::stringIn(NSDictionary* dict, const char* key) {
    return dict ? dict->stringForKey(key) : std::string();
}

int GameEngineNodeProtocol::intIn(NSDictionary* dict, const char* key) { return dict ? dict->intForKey(key) : 0; }

ccColor3B GameEngineNodeProtocol::colorFrom(int rgb) {
    // For 0xFF8000 this gives 255, 128, 0; bits above the low 24 are dropped.
    return ccc3(static_cast<GLubyte>((rgb >> 16) & 0xFF), static_cast<GLubyte>((rgb >> 8) & 0xFF),
                static_cast<GLubyte>(rgb & 0xFF));
}

CCLabelBMFont* GameEngineNodeProtocol::labelOrNull(const std::string& text, const std::string& font,
                                                   const std::string& context) {
    if (font.empty() || !NSFileManager::defaultManager()->fileExistsAtPath(CCFileUtils::fullPathFromRelativePath(font))) {
        NSLog("%s: font \"%s\" not found", context, font);
        return nullptr;
    }
    // A font file that does not read is a data fault here, not a programming
    // error: the menu shows without this text.
    try {
        CCLabelBMFont* label = CCLabelBMFont::labelWithString(text, font);
        if (!label) NSLog("%s: font \"%s\" could not be loaded", context, font);
        return label;
    } catch (const NSException& e) {
        NSLog("%s: font \"%s\" could not be read (%s)", context, font, e.reason());
        return nullptr;
    }
}

bool GameEngineNodeProtocol::hitsListButton(CCNode* node, CGPoint point) {
    // The point must be in the same coordinates as the node's position. A 40 by 20 node at (100,
    // 50) is hit from x 70 to 130 and y 35 to 65, whatever its anchor point or scale.
    const CGPoint at = node->position();
    const CGSize size = node->contentSize();
    return CGRectContainsPoint(
        CGRectMake(at.x - size.width / 2 - 10, at.y - size.height / 2 - 5, size.width + 20, size.height + 10), point);
}
