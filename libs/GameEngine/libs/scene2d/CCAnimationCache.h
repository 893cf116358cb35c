#pragma once
// The process-wide dictionary of animations by name, so an animation is
// defined once and fetched anywhere.
#include <string>

#include "CCAnimation.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class CCAnimationCache : public NSObject {
    NS_CLASS(CCAnimationCache, NSObject)

    // Created on first use.
    static CCAnimationCache* sharedAnimationCache();
    static void purgeSharedAnimationCache();

    // A second instance while the shared one exists asserts
    // "Attempted to allocate a second instance of a singleton.".
    CCAnimationCache();
    ~CCAnimationCache() override;
    bool init() override;
    // "<CCAnimationCache = ADDRESS | num of animations =  N>".
    std::string description() const override;

    // Replaces any animation of that name; nil is ignored.
    void addAnimation(CCAnimation* animation, const std::string& name);
    // nullptr when none.
    CCAnimation* animationByName(const std::string& name) const;
    void removeAnimationByName(const std::string& name);

private:
    Ref<NSMutableDictionary> animations_;
};
