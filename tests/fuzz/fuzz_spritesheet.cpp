// Untrusted sprite-sheet property lists: every frame they define, shown by a
// sprite (flipped too), then removed again by the same sheet.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CCSprite.h"
#include "CCSpriteFrameCache.h"
#include "CCTexture2D.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSPropertyListSerialization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    NSLogCapture quiet;
    auto* sheet = NSCast<NSDictionary>(NSPropertyListSerialization::propertyListWithData(data, size, nullptr));
    if (!sheet) return 0;

    // Without a GL context the texture is a bare record of its size.
    static CCTexture2D* texture = NSMake<CCTexture2D>([](CCTexture2D* t) {
        return t->initWithData(nullptr, kCCTexturePixelFormat_RGBA8888, 256, 128, CGSizeMake(256, 128));
    });
    CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
    cache->addSpriteFramesWithDictionary(sheet, texture);

    const NSDictionary* frames = sheet->dictionaryForKey("frames");
    if (frames) {
        for (const std::string& name : frames->allKeys()) {
            CCSpriteFrame* frame = cache->spriteFrameByName(name);
            if (!frame) continue;
            if (frame->texture() != texture) std::abort();
            CCSprite* sprite = CCSprite::spriteWithSpriteFrame(frame);
            sprite->setFlipX(true);
            sprite->setFlipY(true);
            if (!sprite->isFrameDisplayed(frame) && frame->rect() == frame->rect()) std::abort();
        }
    }
    cache->removeSpriteFramesFromDictionary(sheet);
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    return 0;
}
