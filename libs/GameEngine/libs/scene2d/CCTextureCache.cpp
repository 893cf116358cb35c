#include "CCTextureCache.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSException.h"
#include "Foundation/NSFileIO.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"
#include "Foundation/NSStringUtilities.h"
#include "Foundation/NSThread.h"
#include "GL/EAGLContext.h"
#include "Support/CCFileUtils.h"
#include "UIKit/UIImage.h"
#include "ccTextureConfiguration.h"

NS_IMPLEMENT_CLASS(CCAsyncObject, NSObject)
NS_IMPLEMENT_CLASS(CCTextureCache, NSObject)

namespace {

CCTextureCache* g_sharedTextureCache = nullptr;
// The largest image file read, as the platform's image loading allows.
constexpr size_t kMaxTextureFileBytes = size_t(256) << 20;
// The background loaders' context, shared with the view's; made on first use.
EAGLContext* g_auxGLcontext = nullptr;
std::mutex g_auxGLcontextLock;  // guards the pointer only, never held while waiting

// Background loads under way. A loader holds the cache while it works, so a
// purge waits for them: the cache's last release, and with it the deletion of
// its textures and of the loaders' context, must happen on the main thread
// with the view's context current, never on a loader that has no context left.
std::mutex g_loadersLock;
std::condition_variable g_loadersIdle;
unsigned g_loaders = 0;

void waitForLoaders() {
    std::unique_lock lock(g_loadersLock);
    g_loadersIdle.wait(lock, [] { return g_loaders == 0; });
}

EAGLContext* auxGLcontext() {
    std::lock_guard guard(g_auxGLcontextLock);
    return g_auxGLcontext;
}

constexpr unsigned kOS4 = 0x04000000;

bool isPVRPath(const std::string& lower) {
    return NSStr::hasSuffix(lower, ".pvr") || NSStr::hasSuffix(lower, ".pvr.gz") ||
           NSStr::hasSuffix(lower, ".pvr.ccz");
}

}  // namespace

CCTextureCache* CCTextureCache::sharedTextureCache() {
    if (!g_sharedTextureCache) {
        auto* cache = new CCTextureCache();
        cache->init();
        g_sharedTextureCache = cache;
    }
    return g_sharedTextureCache;
}

void CCTextureCache::purgeSharedTextureCache() {
    CCTextureCache* cache = g_sharedTextureCache;
    g_sharedTextureCache = nullptr;
    if (cache) waitForLoaders();
    NSRelease(cache);
}

CCTextureCache::CCTextureCache() {
    NSAssert(g_sharedTextureCache == nullptr, "Attempted to allocate a second instance of a singleton.");
}

bool CCTextureCache::init() {
    textures_ = Ref<NSMutableDictionary>::adopt(
        NSMake<NSMutableDictionary>([](NSMutableDictionary* d) { return d->initWithCapacity(10); }));
    dictLock_ = Ref<NSRecursiveLock>::adopt(new NSRecursiveLock());
    contextLock_ = Ref<NSLock>::adopt(new NSLock());
    return true;
}

CCTextureCache::~CCTextureCache() {
    textures_ = nullptr;
    // A cache outliving its purge leaves the context to its successor.
    if (g_sharedTextureCache == nullptr || g_sharedTextureCache == this) {
        EAGLContext* context = nullptr;
        {
            std::lock_guard guard(g_auxGLcontextLock);
            std::swap(context, g_auxGLcontext);
        }
        NSRelease(context);
    }
    if (g_sharedTextureCache == this) g_sharedTextureCache = nullptr;
}

std::string CCTextureCache::description() const {
    std::lock_guard guard(*dictLock_);
    NSMutableArray* keys = NSMutableArray::array();
    for (const std::string& key : textures_->allKeys()) keys->addObject(NSString::stringWithString(key));
    return NSFormat("<%s = %08X | num of textures =  %i | keys: %@>", className(), reinterpret_cast<uintptr_t>(this),
                    textures_->count(), keys);
}

CCTexture2D* CCTextureCache::addImage(const std::string& path) {
    NSAssert(!path.empty(), "TextureCache: fileimage MUST not be nill");
    std::lock_guard guard(*dictLock_);

    const std::string key = removeHDSuffixFromPath(path);
    if (auto* cached = static_cast<CCTexture2D*>(textures_->objectForKey(key))) return cached;

    const std::string lower = NSStr::lowercase(key);
    if (isPVRPath(lower)) return addPVRImage(key);

    const std::string fullPath = CCFileUtils::fullPathFromRelativePath(key);
    CCTexture2D* texture = nullptr;
    if (!(NSStr::hasSuffix(lower, ".jpg") || NSStr::hasSuffix(lower, ".jpeg"))) {
        // A PNG the texture takes as decoded skips the image and its copy.
        std::string bytes;
        if (!fullPath.empty() && NSReadWholeFile(fullPath, bytes, kMaxTextureFileBytes))
            texture = NSMake<CCTexture2D>([&](CCTexture2D* t) {
                return t->initWithPNGData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            });
    }
    if (!texture) {
        UIImage* image = UIImage::imageWithContentsOfFile(fullPath);
        if (image && (NSStr::hasSuffix(lower, ".jpg") || NSStr::hasSuffix(lower, ".jpeg")) &&
            ccTextureDeviceFacts().OSVersion >= kOS4) {
            // Later systems hand JPEGs to textures through a PNG round trip.
            image = UIImage::imageWithData(UIImagePNGRepresentation(image));
        }
        texture = NSMake<CCTexture2D>([&](CCTexture2D* t) { return t->initWithImage(image); });
    }
    if (texture) {
        textures_->setObject(texture, key);
        texture->release();
    }
    return texture;
}

void CCTextureCache::addImageAsync(const std::string& path, NSObject* target, SEL selector) {
    NSAssert(!path.empty(), "TextureCache: fileimage MUST not be nill");
    const std::string key = removeHDSuffixFromPath(path);
    if (CCTexture2D* texture = textureForKey(key)) {
        if (target) target->performSelector(selector, NSArg(static_cast<NSObject*>(texture)));
        return;
    }

    // The loaders' context is made here, on the calling (main) thread: made
    // by a loader it would need the main thread, which a purge may be holding
    // while it waits for that loader.
    {
        std::lock_guard guard(g_auxGLcontextLock);
        if (!g_auxGLcontext) {
            g_auxGLcontext = NSMake<EAGLContext>([](EAGLContext* c) {
                return c->initWithAPI(kEAGLRenderingAPIOpenGLES1, EAGLSharegroup::sharedGroup());
            });
        }
    }

    auto* async = new CCAsyncObject();
    async->setSelector(selector);
    async->setTarget(target);
    async->setData(key);
    retain();
    {
        std::lock_guard lock(g_loadersLock);
        ++g_loaders;
    }
    NSThread::detachNewThread(
        [this, async] {
            addImageWithAsyncObject(async);
            async->release();
            release();  // never the last: a purge waits for this loader
            std::lock_guard lock(g_loadersLock);
            if (--g_loaders == 0) g_loadersIdle.notify_all();
        },
        "CCTextureCache");
}

void CCTextureCache::addImageWithAsyncObject(CCAsyncObject* async) {
    NSAutoreleasePool pool;
    std::lock_guard guard(*contextLock_);

    EAGLContext* context = auxGLcontext();
    if (!context || !EAGLContext::setCurrentContext(context)) return;

    CCTexture2D* texture = addImage(async->data());
    // The view's context may draw with the texture as soon as it hears of it.
    glFinish();
    if (NSObject* target = async->target()) target->performSelectorOnMainThread(async->selector(), texture, false);
    EAGLContext::setCurrentContext(nullptr);
}

CCTexture2D* CCTextureCache::addCGImage(CGImageRef image, const std::string& key) {
    NSAssert(image != nullptr, "TextureCache: image MUST not be nill");
    std::lock_guard guard(*dictLock_);
    if (!key.empty()) {
        if (auto* cached = static_cast<CCTexture2D*>(textures_->objectForKey(key))) return cached;
    }
    UIImage* uiImage = UIImage::imageWithCGImage(image);
    CCTexture2D* texture = NSMake<CCTexture2D>([&](CCTexture2D* t) { return t->initWithImage(uiImage); });
    if (texture && !key.empty()) textures_->setObject(texture, key);
    return NSAutorelease(texture);
}

CCTexture2D* CCTextureCache::addPVRImage(const std::string& path) {
    NSAssert(!path.empty(), "TextureCache: fileimage MUST not be nill");
    std::lock_guard guard(*dictLock_);
    const std::string key = removeHDSuffixFromPath(path);
    if (auto* cached = static_cast<CCTexture2D*>(textures_->objectForKey(key))) return cached;

    const std::string fullPath = CCFileUtils::fullPathFromRelativePath(key);
    CCTexture2D* texture = NSMake<CCTexture2D>([&](CCTexture2D* t) { return t->initWithPVRFile(fullPath); });
    if (texture) textures_->setObject(texture, key);
    return NSAutorelease(texture);
}

CCTexture2D* CCTextureCache::addPVRTCImage(const std::string& path, int bpp, bool hasAlpha, int width) {
    NSAssert(!path.empty(), "TextureCache: fileimage MUST not be nill");
    NSAssert(bpp == 2 || bpp == 4, "TextureCache: bpp must be either 2 or 4");
    std::lock_guard guard(*dictLock_);
    const std::string key = removeHDSuffixFromPath(path);
    if (auto* cached = static_cast<CCTexture2D*>(textures_->objectForKey(key))) return cached;

    const std::string fullPath = CCFileUtils::fullPathFromRelativePath(key);
    std::string bytes;
    if (!NSReadWholeFile(fullPath, bytes)) return nullptr;
    // The upload reads the square image's size from the data, never beyond it.
    const size_t needed = std::max<size_t>(32, size_t(width) * size_t(width) * size_t(bpp) / 8);
    if (width <= 0 || bytes.size() < needed) return nullptr;
    CCTexture2D* texture = NSMake<CCTexture2D>(
        [&](CCTexture2D* t) { return t->initWithPVRTCData(bytes.data(), 0, bpp, hasAlpha, width); });
    if (texture) textures_->setObject(texture, key);
    return NSAutorelease(texture);
}

CCTexture2D* CCTextureCache::textureForKey(const std::string& key) {
    std::lock_guard guard(*dictLock_);
    return static_cast<CCTexture2D*>(textures_->objectForKey(key));
}

void CCTextureCache::removeTexture(CCTexture2D* texture) {
    if (!texture) return;
    std::lock_guard guard(*dictLock_);
    textures_->removeObjectsForKeys(textures_->allKeysForObject(texture));
}

void CCTextureCache::removeTextureForKey(const std::string& key) {
    if (key.empty()) return;
    std::lock_guard guard(*dictLock_);
    textures_->removeObjectForKey(key);
}

void CCTextureCache::removeAllTextures() {
    std::lock_guard guard(*dictLock_);
    textures_->removeAllObjects();
}

void CCTextureCache::removeUnusedTextures() {
    std::lock_guard guard(*dictLock_);
    for (const std::string& key : textures_->allKeys()) {
        NSObject* texture = textures_->objectForKey(key);
        if (texture && texture->retainCount() == 1) textures_->removeObjectForKey(key);
    }
}
