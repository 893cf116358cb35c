/*
 * Turns sprite-sheet dictionaries into frames stored by name, and finds or drops them later. The
 * file overloads settle on a sheet and a texture and end in addSpriteFramesWithDictionary, which
 * reads each entry through readEntry. Two dictionaries carry the state: one maps names to frames,
 * the other maps aliases to names. Both are made in init, so it must run before any other method.
 * Removal by sheet, by texture or by use touches the frames alone, so an alias can outlast its
 * frame and then resolves to nullptr.
 */
#include "CCSpriteFrameCache.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CCSprite.h"
#include "CCTextureCache.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/NSStringUtilities.h"
#include "Support/CCFileUtils.h"

NS_IMPLEMENT_CLASS(CCSpriteFrameCache, NSObject)

namespace {

CCSpriteFrameCache* g_sharedSpriteFrameCache = nullptr;

// The result may be nullptr; the code that takes it checks for that before reading any key.
NSDictionary* readSheet(const std::string& plist) {
    return NSDictionary::dictionaryWithContentsOfFile(CCFileUtils::fullPathFromRelativePath(plist));
}

// The pieces of one frame entry, by format.
struct FrameGeometry {
    CGRect rect = CGRectZero;
    bool rotated = false;
    CGPoint offset = CGPointZero;
    CGSize originalSize = CGSizeZero;
};

// Widened before taking the absolute value, because negating the smallest int overflows:
// -2147483648 gives 2147483648 here.
float absoluteInteger(int v) { return static_cast<float>(std::llabs(static_cast<long long>(v))); }

FrameGeometry readEntry(const NSDictionary* entry, int format) {
    FrameGeometry g;
    switch (format) {
        case 0:
            g.rect = CGRectMake(entry->floatForKey("x"), entry->floatForKey("y"), entry->floatForKey("width"),
                                entry->floatForKey("height"));
            g.offset = CGPointMake(entry->floatForKey("offsetX"), entry->floatForKey("offsetY"));
            g.originalSize =
                CGSizeMake(absoluteInteger(entry->intForKey("originalWidth")), absoluteInteger(entry->intForKey("originalHeight")));
            break;
        case 1:
        case 2:
            // Formats 1 and 2 share their keys; a "rotated" key in a format 1 entry is ignored.
            g.rect = CGRectFromString(entry->stringForKey("frame"));
            g.rotated = format == 2 && entry->boolForKey("rotated");
            g.offset = CGPointFromString(entry->stringForKey("offset"));
            g.originalSize = CGSizeFromString(entry->stringForKey("sourceSize"));
            break;
        case 3: {
            const CGSize spriteSize = CGSizeFromString(entry->stringForKey("spriteSize"));
            const CGRect textureRect = CGRectFromString(entry->stringForKey("textureRect"));
            // Only the origin comes from textureRect; the size is spriteSize, the upright image's.
            // A textureRect of {{2,4},{30,50}} with a spriteSize of {50,30} gives (2, 4, 50, 30).
            g.rect = CGRectMake(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height);
            g.rotated = entry->boolForKey("textureRotated");
            g.offset = CGPointFromString(entry->stringForKey("spriteOffset"));
            g.originalSize = CGSizeFromString(entry->stringForKey("spriteSourceSize"));
            break;
        }
        default:
            break;
    }
    return g;
}

}  // namespace

CCSpriteFrameCache* CCSpriteFrameCache::sharedSpriteFrameCache() {
    if (!g_sharedSpriteFrameCache) {
        // The shared pointer is set last, since the constructor asserts that it is still null.
        auto* cache = new CCSpriteFrameCache();
        cache->init();
        g_sharedSpriteFrameCache = cache;
    }
    return g_sharedSpriteFrameCache;
}

void CCSpriteFrameCache::purgeSharedSpriteFrameCache() {
    CCSpriteFrameCache* cache = g_sharedSpriteFrameCache;
    // Cleared before the release, so the pointer never refers to a cache that is being destroyed.
    g_sharedSpriteFrameCache = nullptr;
    NSRelease(cache);
}

CCSpriteFrameCache::CCSpriteFrameCache() {
    NSAssert(g_sharedSpriteFrameCache == nullptr, "Attempted to allocate a second instance of a singleton.");
}

CCSpriteFrameCache::~CCSpriteFrameCache() {
    // Covers a cache destroyed by a release other than the purge, which would otherwise leave the
    // shared pointer dangling.
    if (g_sharedSpriteFrameCache == this) g_sharedSpriteFrameCache = nullptr;
}

bool CCSpriteFrameCache::init() {
    // NSMake hands over an object already owned (+1); adopt takes that ownership without a further
    // retain, which would leak the dictionary.
    spriteFrames_ = Ref<NSMutableDictionary>::adopt(
        NSMake<NSMutableDictionary>([](NSMutableDictionary* d) { return d->initWithCapacity(100); }));
    spriteFramesAliases_ = Ref<NSMutableDictionary>::adopt(
        NSMake<NSMutableDictionary>([](NSMutableDictionary* d) { return d->initWithCapacity(10); }));
    return true;
}

std::string CCSpriteFrameCache::description() const {
    return NSFormat("<%s = %08X | num of sprite frames =  %i>", className(), reinterpret_cast<uintptr_t>(this),
                    spriteFrames_->count());
}

// --- adding --------------------------------------------------------------------------

void CCSpriteFrameCache::addSpriteFramesWithDictionary(const NSDictionary* dictionary, CCTexture2D* texture) {
    if (!dictionary) return;
    const NSDictionary* metadata = dictionary->dictionaryForKey("metadata");
    // A sheet without metadata is read as format 0, the one with separate number keys.
    const int format = metadata ? metadata->intForKey("format") : 0;
    // The cast folds both bounds into one test: -1 becomes a huge unsigned value and is refused
    // along with 4 and above.
    if (static_cast<unsigned>(format) > 3) {
        NSLog("scene2d: WARNING: format is not supported for CCSpriteFrameCache addSpriteFramesWithDictionary:texture:");
        return;
    }

    const NSDictionary* frames = dictionary->dictionaryForKey("frames");
    if (!frames) return;
    for (auto [name, value] : *frames) {
        const auto* entry = NSCast<NSDictionary>(value);
        if (!entry) continue;
        const FrameGeometry g = readEntry(entry, format);
        if (format == 3) {
            // Stored from alias to frame name: an entry "hero.png" with the alias "hero" adds
            // "hero" → "hero.png". An alias that occurs again, in this sheet or a later one,
            // points to the newest entry.
            if (const NSArray* aliases = entry->arrayForKey("aliases")) {
                for (NSObject* alias : *aliases) {
                    if (const auto* text = NSCast<NSString>(alias))
                        spriteFramesAliases_->setObject(NSString::stringWithString(name), text->string());
                }
            }
        }
        CCSpriteFrame* frame = NSMake<CCSpriteFrame>([&](CCSpriteFrame* f) {
            return f->initWithTexture(texture, g.rect, g.rotated, g.offset, g.originalSize);
        });
        spriteFrames_->setObject(frame, name);
        // The dictionary keeps its own reference. Without this release the count would never fall
        // to 1, and removeUnusedSpriteFrames would never drop the frame.
        frame->release();
    }
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, CCTexture2D* texture) {
    addSpriteFramesWithDictionary(readSheet(plist), texture);
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName) {
    NSAssert(!textureFileName.empty(), "Invalid texture file name");
    // The texture is loaded first; if that fails, the sheet is not even read.
    if (CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(textureFileName))
        addSpriteFramesWithFile(plist, texture);
}

void CCSpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    // Read once and used twice, for the texture's name and then for the frames. If it is nullptr
    // the path falls back to the png name, and the add step returns without storing anything.
    NSDictionary* dictionary = readSheet(plist);

    std::string texturePath;
    const NSDictionary* metadata = dictionary ? dictionary->dictionaryForKey("metadata") : nullptr;
    const std::string textureFileName = metadata ? metadata->stringForKey("textureFileName") : std::string();
    // For "ui/icons.plist", a textureFileName of "sheet.png" gives "ui/sheet.png"; without one the
    // path is "ui/icons.png".
    if (!textureFileName.empty()) {
        // Next to the sheet.
        texturePath =
            NSStr::stringByAppendingPathComponent(NSStr::stringByDeletingLastPathComponent(plist), textureFileName);
    } else {
        texturePath = NSStr::stringByAppendingPathExtension(NSStr::stringByDeletingPathExtension(plist), "png");
    }

    if (CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(texturePath))
        addSpriteFramesWithDictionary(dictionary, texture);
}

void CCSpriteFrameCache::addSpriteFrame(CCSpriteFrame* frame, const std::string& name) {
    if (frame) spriteFrames_->setObject(frame, name);
}

// --- lookup ------------------------------------------------------------------------------

CCSpriteFrame* CCSpriteFrameCache::spriteFrameByName(const std::string& name) const {
    // A frame's own name wins over an alias spelled the same. An alias is followed one step only,
    // so an alias of an alias finds nothing.
    if (auto* frame = static_cast<CCSpriteFrame*>(spriteFrames_->objectForKey(name))) return frame;
    const std::string target = spriteFramesAliases_->stringForKey(name);
    if (target.empty()) return nullptr;
    return static_cast<CCSpriteFrame*>(spriteFrames_->objectForKey(target));
}

CCSprite* CCSpriteFrameCache::createSpriteWithFrameName(const std::string& name) const {
    return CCSprite::spriteWithSpriteFrame(static_cast<CCSpriteFrame*>(spriteFrames_->objectForKey(name)));
}

// --- removing ------------------------------------------------------------------------------

void CCSpriteFrameCache::removeSpriteFrames() {
    spriteFrames_->removeAllObjects();
    spriteFramesAliases_->removeAllObjects();
}

void CCSpriteFrameCache::removeUnusedSpriteFrames() {
    // Walks the list of keys, not the dictionary itself, because entries are removed inside the
    // loop.
    for (const std::string& name : spriteFrames_->allKeys()) {
        NSObject* frame = spriteFrames_->objectForKey(name);
        // A count of 1 is the dictionary's own reference. A frame stored under two names has at
        // least 2 and stays, as does one still waiting in an autorelease pool.
        if (frame && frame->retainCount() == 1) spriteFrames_->removeObjectForKey(name);
    }
}

void CCSpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (name.empty()) return;
    // Aliases are consulted first here, whereas spriteFrameByName tries frames first. Other
    // aliases of the same frame stay behind and resolve to nullptr until a frame of that name is
    // added again.
    const std::string target = spriteFramesAliases_->stringForKey(name);
    if (!target.empty()) {
        spriteFrames_->removeObjectForKey(target);
        spriteFramesAliases_->removeObjectForKey(name);
    } else {
        spriteFrames_->removeObjectForKey(name);
    }
}

void CCSpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    removeSpriteFramesFromDictionary(readSheet(plist));
}

void CCSpriteFrameCache::removeSpriteFramesFromDictionary(const NSDictionary* dictionary) {
    const NSDictionary* frames = dictionary ? dictionary->dictionaryForKey("frames") : nullptr;
    if (!frames) return;
    // The names are gathered first and removed together afterwards, so removal does not depend on
    // how the cache is being walked. Names in the sheet that are not cached are passed over.
    std::vector<std::string> keysToRemove;
    for (auto [name, value] : *frames) {
        (void)value;
        if (spriteFrames_->containsKey(name)) keysToRemove.push_back(name);
    }
    spriteFrames_->removeObjectsForKeys(keysToRemove);
}

void CCSpriteFrameCache::removeSpriteFramesFromTexture(CCTexture2D* texture) {
    std::vector<std::string> keysToRemove;
    for (auto [name, value] : *spriteFrames_) {
        // The cast holds because both places that store into this dictionary put in a
        // CCSpriteFrame. Passing nullptr matches the frames that have no texture. As above, keys
        // are collected first, because removing entries while iterating over the same dictionary
        // would upset the walk.
        if (static_cast<CCSpriteFrame*>(value)->texture() == texture) keysToRemove.push_back(name);
    }
    spriteFrames_->removeObjectsForKeys(keysToRemove);
}
