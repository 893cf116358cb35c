/*
 * Links key path names to the fields of a layer state, for animations that change one property.
 * valueForKeyPath reads a field as a typed value and setValueForKeyPath writes one back; both work
 * on the state passed in, not on a layer.
 */
#include "QuartzCore/CAPropertyAnimation.h"

NS_IMPLEMENT_CLASS(CAPropertyAnimation, CAAnimation)

CAAnimation* CAPropertyAnimation::makeCopy() const {
    auto* copy = new CAPropertyAnimation();
    copySettingsTo(copy);
    return copy;
}

void CAPropertyAnimation::copySettingsTo(CAPropertyAnimation* other) const {
    // The base settings come first, then the key path this class adds.
    CAAnimation::copySettingsTo(other);
    other->keyPath_ = keyPath_;
}

CAAnimationValue CAPropertyAnimation::valueForKeyPath(const CALayerState& s, const std::string& path) {
    if (path == "position") return CAAnimationValue::point(s.position);
    if (path == "position.x") return CAAnimationValue::number(s.position.x);
    if (path == "position.y") return CAAnimationValue::number(s.position.y);
    if (path == "bounds") return CAAnimationValue::rect(s.bounds);
    if (path == "opacity") return CAAnimationValue::number(s.opacity);
    if (path == "transform") return CAAnimationValue::transform(s.transform);
    // An unknown path gives a default-constructed value.
    return {};
}

void CAPropertyAnimation::setValueForKeyPath(CALayerState& s, const std::string& path, const CAAnimationValue& v) {
    using Kind = CAAnimationValue::Kind;
    // Values that are not finite, unknown paths and values of the wrong kind leave the state
    // untouched.
    if (!v.isFinite()) return;
    if (path == "position" && v.kind == Kind::Point) s.position = v.pointValue();
    else if (path == "position.x" && v.kind == Kind::Number) s.position.x = static_cast<float>(v.numberValue());
    else if (path == "position.y" && v.kind == Kind::Number) s.position.y = static_cast<float>(v.numberValue());
    else if (path == "bounds" && v.kind == Kind::Rect) s.bounds = v.rectValue();
    else if (path == "opacity" && v.kind == Kind::Number) {
        const double o = v.numberValue();
        // Keeps opacity in 0..1 when a value overshoots: 1.2 is stored as 1.
        s.opacity = static_cast<float>(o < 0 ? 0 : o > 1 ? 1 : o);
    } else if (path == "transform" && v.kind == Kind::Transform) s.transform = v.transformValue();
}
