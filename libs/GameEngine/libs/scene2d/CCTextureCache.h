#pragma once
// The process-wide cache that turns image file names into shared textures,
// loading each file once. PNG and JPEG files go through the platform image
// loader, ".pvr", ".pvr.gz" and ".pvr.ccz" files (in any case) through the
// PVR reader. Images can also be loaded on a background thread whose GL
// context shares objects with the view's.
//
// Keys: the path as given, with "-hd" dropped from its last component at an
// effective content scale of 2 (removeHDSuffixFromPath), so "x-hd.png" and
// "x.png" share one entry; the file loaded is fullPathFromRelativePath of the
// key, which brings the "-hd" variant back where it exists.
//
// Every access to the dictionary holds one recursive lock, so background
// loads and the main thread never see it half-changed, and a key is never
// loaded twice at once.
#include <string>

#include "CCTexture2D.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSLock.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

// The request of one background load: the selector sent to the target (on
// the main thread, with the texture or nil) and the key to load.
class CCAsyncObject : public NSObject {
    NS_CLASS(CCAsyncObject, NSObject)

    SEL selector() const { return selector_; }
    void setSelector(SEL selector) { selector_ = selector; }
    NSObject* target() const { return target_.get(); }
    void setTarget(NSObject* target) { target_ = target; }
    const std::string& data() const { return data_; }
    void setData(const std::string& data) { data_ = data; }

private:
    SEL selector_ = nullptr;
    Ref<NSObject> target_;
    std::string data_;
};

class CCTextureCache : public NSObject {
    NS_CLASS(CCTextureCache, NSObject)

    // Created on first use.
    static CCTextureCache* sharedTextureCache();
    // Releases the shared cache (its textures live on where retained elsewhere)
    // once the background loads under way have finished, so that it goes on
    // the calling (main) thread.
    static void purgeSharedTextureCache();

    // A second instance while the shared one exists asserts
    // "Attempted to allocate a second instance of a singleton.".
    CCTextureCache();
    ~CCTextureCache() override;
    bool init() override;
    // "<CCTextureCache = ADDRESS | num of textures =  N | keys: (...)>".
    std::string description() const override;

    // The cached texture of the key, or the file loaded and cached; nil (not
    // cached, nothing logged) when it cannot be made. The answer is owned by
    // the cache. Asserts "TextureCache: fileimage MUST not be nill" for "".
    CCTexture2D* addImage(const std::string& path);
    // A cached key sends `selector` to `target` at once with the texture.
    // Otherwise a detached thread loads the file in a GL context shared with
    // the view's (made here on first use, so call this on the main thread), then sends the selector to the target on the main thread
    // (the main run loop must run) with the texture, or nil when the file could
    // not be loaded. Background loads run one at a time. The target must
    // register the selector (one object argument).
    void addImageAsync(const std::string& path, NSObject* target, SEL selector);
    // The body of the background thread.
    void addImageWithAsyncObject(CCAsyncObject* async);
    // A texture from a bitmap, cached under `key` when one is given (no "-hd"
    // rule); autoreleased. Asserts "TextureCache: image MUST not be nill".
    CCTexture2D* addCGImage(CGImageRef image, const std::string& key);
    // A PVR file by the key rule; autoreleased, nil when it cannot be read.
    CCTexture2D* addPVRImage(const std::string& path);
    // A raw PVRTC file of a square image; autoreleased. Asserts
    // "TextureCache: bpp must be either 2 or 4".
    CCTexture2D* addPVRTCImage(const std::string& path, int bpp, bool hasAlpha, int width);

    // The key is used as given.
    CCTexture2D* textureForKey(const std::string& key);
    // Removes every key the texture is stored under; nil is ignored.
    void removeTexture(CCTexture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Drops each texture held by the cache alone (retain count 1).
    void removeUnusedTextures();

private:
    Ref<NSMutableDictionary> textures_;
    Ref<NSRecursiveLock> dictLock_;
    Ref<NSLock> contextLock_;
};
