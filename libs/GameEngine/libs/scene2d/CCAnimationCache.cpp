/*
 * Keeps animations by name in one dictionary owned by a lazily created shared instance.
 * sharedAnimationCache constructs and initialises the object before publishing it in the global
 * pointer, and init must run before any lookup because it creates the dictionary.
 */
#include "CCAnimationCache.h"

#include <cstdint>

#include "Foundation/NSException.h"
#include "Foundation/NSStringFormat.h"

NS_IMPLEMENT_CLASS(CCAnimationCache, NSObject)

namespace {
CCAnimationCache* g_sharedAnimationCache = nullptr;
}  // namespace

CCAnimationCache* CCAnimationCache::sharedAnimationCache() {
    if (!g_sharedAnimationCache) {
        auto* cache = new CCAnimationCache();
        cache->init();
        g_sharedAnimationCache = cache;
    }
    return g_sharedAnimationCache;
}

void CCAnimationCache::purgeSharedAnimationCache() {
    CCAnimationCache* cache = g_sharedAnimationCache;
    // Cleared before the release, so the destructor finds nothing to reset and the next
    // sharedAnimationCache call builds a new, empty cache.
    g_sharedAnimationCache = nullptr;
    NSRelease(cache);
}

CCAnimationCache::CCAnimationCache() {
    // Passes for the shared instance too, because the global is assigned only after construction
    // and init.
    NSAssert(g_sharedAnimationCache == nullptr, "Attempted to allocate a second instance of a singleton.");
}

CCAnimationCache::~CCAnimationCache() {
    if (g_sharedAnimationCache == this) g_sharedAnimationCache = nullptr;
}

bool CCAnimationCache::init() {
    animations_ = Ref<NSMutableDictionary>::adopt(
        NSMake<NSMutableDictionary>([](NSMutableDictionary* d) { return d->initWithCapacity(20); }));
    return true;
}

std::string CCAnimationCache::description() const {
    return NSFormat("<%s = %08X | num of animations =  %i>", className(), reinterpret_cast<uintptr_t>(this),
                    animations_->count());
}

void CCAnimationCache::addAnimation(CCAnimation* animation, const std::string& name) {
    if (animation) animations_->setObject(animation, name);
}

CCAnimation* CCAnimationCache::animationByName(const std::string& name) const {
    // The cast holds because addAnimation is the only method that stores values in this private
    // dictionary.
    return static_cast<CCAnimation*>(animations_->objectForKey(name));
}

void CCAnimationCache::removeAnimationByName(const std::string& name) {
    if (name.empty()) return;
    animations_->removeObjectForKey(name);
}
