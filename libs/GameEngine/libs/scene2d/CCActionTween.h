#pragma once
// Drives any float property of its target by name, from one value to another.
//
// A property is reached through its setter selector, built from the key the
// way key-value coding does: "width" -> "setWidth:". The target's class
// registers that setter, taking one float:
//     NS_IMPLEMENT_CLASS(MyNode, CCNode, cls.method("setWidth:", &MyNode::setWidth);)
// A target without the setter raises "NSUnknownKeyException" at the update.
#include <string>

#include "CCActionInterval.h"
#include "Foundation/NSSelector.h"

class CCActionTween : public CCActionInterval {
    NS_CLASS(CCActionTween, CCActionInterval)

    static CCActionTween* actionWithDuration(float duration, const std::string& key, float from, float to);
    using CCActionInterval::initWithDuration;
    bool initWithDuration(float duration, const std::string& key, float from, float to);

    const std::string& key() const { return key_; }
    float from() const { return from_; }
    float to() const { return to_; }

    // The selector a key's setter is registered under.
    static SEL setterForKey(const std::string& key);

    void startWithTarget(NSObject* target) override;
    // Sets to - delta × (1 - t).
    void update(float t) override;
    // Same class and key, from and to exchanged.
    CCActionTween* reverse() override;
    // Carries the key and both values with the duration.
    NSObject* copyWithZone(void* zone) const override;

private:
    std::string key_;
    float from_ = 0;
    float to_ = 0;
    float delta_ = 0;
    SEL setter_ = nullptr;
};
