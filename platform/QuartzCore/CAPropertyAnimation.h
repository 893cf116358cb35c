#pragma once
// An animation of one value of a layer, named by its key path: "position",
// "position.x", "position.y", "bounds", "opacity" or "transform". Other key
// paths animate nothing.
#include <string>

#include "QuartzCore/CAAnimation.h"
#include "QuartzCore/CAAnimationValue.h"

class CAPropertyAnimation : public CAAnimation {
    NS_CLASS(CAPropertyAnimation, CAAnimation)

    const std::string& keyPath() const { return keyPath_; }
    void setKeyPath(const std::string& path) { keyPath_ = path; }

    // The value a key path names in a state (none for an unknown path), and
    // setting it (values of another kind, or not finite, are ignored).
    static CAAnimationValue valueForKeyPath(const CALayerState& state, const std::string& path);
    static void setValueForKeyPath(CALayerState& state, const std::string& path, const CAAnimationValue& value);

protected:
    CAAnimation* makeCopy() const override;
    void copySettingsTo(CAPropertyAnimation* other) const;

private:
    std::string keyPath_;
};
