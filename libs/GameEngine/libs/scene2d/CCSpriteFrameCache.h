#pragma once
// The process-wide cache of sprite frames by name. It reads sprite-sheet
// property lists (formats 0 to 3), loads their texture once through the
// texture cache and keeps each frame under its name; format 3 sheets may give
// frames aliases. All numbers in sheets are pixels.
//
// Sheets are untrusted: entries that are not dictionaries are skipped,
// missing or mistyped values read as zero.
#include <string>

#include "CCSpriteFrame.h"
#include "CCTexture2D.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class CCSprite;

class CCSpriteFrameCache : public NSObject {
    NS_CLASS(CCSpriteFrameCache, NSObject)

    // Created on first use; the purge releases it (the next use makes an empty one).
    static CCSpriteFrameCache* sharedSpriteFrameCache();
    static void purgeSharedSpriteFrameCache();

    // A second instance while the shared one exists asserts
    // "Attempted to allocate a second instance of a singleton.".
    CCSpriteFrameCache();
    ~CCSpriteFrameCache() override;
    bool init() override;
    // "<CCSpriteFrameCache = ADDRESS | num of sprite frames =  N>".
    std::string description() const override;

    // The sheet (relative paths through the bundle, "-hd" at scale 2) and its
    // texture: the metadata's "textureFileName" next to the sheet, else the
    // sheet's name with the extension "png". Nothing is added when the texture
    // cannot be loaded.
    void addSpriteFramesWithFile(const std::string& plist);
    // Asserts "Invalid texture file name" for "".
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithFile(const std::string& plist, CCTexture2D* texture);
    // A format outside 0 to 3 logs "scene2d: WARNING: format is not supported
    // for CCSpriteFrameCache addSpriteFramesWithDictionary:texture:" and adds nothing.
    void addSpriteFramesWithDictionary(const NSDictionary* dictionary, CCTexture2D* texture);
    // Replaces a frame of that name; aliases are not touched.
    void addSpriteFrame(CCSpriteFrame* frame, const std::string& name);

    // The frame of that name, else of the name the alias stands for; nullptr.
    CCSpriteFrame* spriteFrameByName(const std::string& name) const;
    // A sprite of the frame stored under the name itself (aliases are not
    // consulted); a missing frame asserts as CCSprite does for nil.
    CCSprite* createSpriteWithFrameName(const std::string& name) const;

    void removeSpriteFrames();
    // Drops each frame held by the cache alone; aliases stay.
    void removeUnusedSpriteFrames();
    // An alias removes its frame and itself; a name removes its frame only.
    void removeSpriteFrameByName(const std::string& name);
    // The frames the sheet names; aliases stay.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromDictionary(const NSDictionary* dictionary);
    // Frames on that very texture object.
    void removeSpriteFramesFromTexture(CCTexture2D* texture);

private:
    Ref<NSMutableDictionary> spriteFrames_;
    Ref<NSMutableDictionary> spriteFramesAliases_;
};
