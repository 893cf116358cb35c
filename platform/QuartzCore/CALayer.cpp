/*
 * Holds a layer's model values, its contents (a bitmap or one colour) and its running animations.
 * Model setters take effect at once and leave the animations alone. addAnimation stores a copy and
 * has the shared clock watch the layer; advanceAnimations then tells delegates of starts and
 * stops, while stateAt lays the animations over the model values without changing them. Each path
 * that sets contents raises the version, which releasing the pixels does not.
 */
#include "QuartzCore/CALayer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "QuartzCore/CAAnimation.h"
#include "QuartzCore/CAAnimationClock.h"
#include "QuartzCore/CATransition.h"

NS_IMPLEMENT_CLASS(CALayer, NSObject)

namespace {
// Atomic, so that layers made on different threads still get different numbers.
std::atomic<uint64_t> g_nextSerial{1};
}

CALayer::CALayer() : serial_(g_nextSerial++) {}

CALayer::~CALayer() = default;

// NaN fails the comparison and becomes 0; 1.5 becomes 1.
void CALayer::setOpacity(float opacity) { opacity_ = opacity >= 0 ? std::min(opacity, 1.0f) : 0.0f; }

CGRect CALayer::frame() const {
    // Moves the middle of the bounds to the origin, turns about it, then moves it to the position.
    // Without a turn, bounds (0, 0, 100, 50) at position (200, 100) give the frame (150, 75, 100,
    // 50).
    const CGAffineTransform place = CGAffineTransformConcat(
        CGAffineTransformConcat(CGAffineTransformMakeTranslation(-(bounds_.origin.x + bounds_.size.width / 2),
                                                                 -(bounds_.origin.y + bounds_.size.height / 2)),
                                transform_),
        CGAffineTransformMakeTranslation(position_.x, position_.y));
    return CGRectApplyAffineTransform(bounds_, place);
}

void CALayer::setContents(std::vector<uint8_t> pixels, int width, int height) {
    // The cast widens the product before it can overflow an int. A 2 x 2 bitmap must hold exactly
    // 16 bytes.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height * 4) {
        pixels.clear();
        width = height = 0;
    }
    contents_ = std::move(pixels);
    pixelsReleased_ = false;
    solid_ = false;
    contentsWidth_ = width;
    contentsHeight_ = height;
    contentsOpaque_ = !contents_.empty();
    // Looks at the alpha bytes alone (3, 7, 11 and so on) and ends at the first that is not 255.
    for (size_t i = 3; contentsOpaque_ && i < contents_.size(); i += 4)
        if (contents_[i] != 255) contentsOpaque_ = false;
    ++contentsVersion_;
}

void CALayer::exchangeContents(std::vector<uint8_t>& pixels, int width, int height, bool opaque) {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height * 4) {
        setContents({}, 0, 0);
        return;
    }
    // The caller's vector now holds the previous contents, or nothing if those were released or
    // solid. On the refused path above it keeps its own pixels.
    contents_.swap(pixels);
    pixelsReleased_ = false;
    solid_ = false;
    contentsWidth_ = width;
    contentsHeight_ = height;
    contentsOpaque_ = opaque;
    ++contentsVersion_;
}

void CALayer::setSolidContents(const float rgba[4], int width, int height) {
    // Written as a negation so that NaN alpha is refused too; drawContentsInContext divides by
    // this alpha.
    if (width <= 0 || height <= 0 || !(rgba[3] > 0)) {
        setContents({}, 0, 0);
        return;
    }
    // Swapping with a temporary frees the memory, where clear() would keep the capacity.
    std::vector<uint8_t>().swap(contents_);
    pixelsReleased_ = false;
    solid_ = true;
    for (int i = 0; i < 4; ++i) solidColor_[i] = std::clamp(rgba[i], 0.0f, 1.0f);
    contentsWidth_ = width;
    contentsHeight_ = height;
    contentsOpaque_ = solidColor_[3] >= 1;
    ++contentsVersion_;
}

void CALayer::releaseContentsPixels() {
    // Empty or solid contents have no pixels to give up, so the released flag stays as it was.
    if (contents_.empty()) return;
    std::vector<uint8_t>().swap(contents_);
    pixelsReleased_ = true;
}

std::weak_ptr<const void> CALayer::lifetime() {
    // The layer holds the only strong reference to this token, so the weak ones handed out expire
    // with the layer.
    if (!lifetime_) lifetime_ = std::make_shared<char>(0);
    return lifetime_;
}

// --- animations ------------------------------------------------------------------

void CALayer::detach(const std::shared_ptr<Attached>& a) {
    // The argument must not refer to an element of animations_ itself, since this erase would move
    // or destroy it; callers pass entries of their own lists.
    std::erase(animations_, a);
    if (a->stopped) return;
    // Marks the entry so that an advanceAnimations pass still holding it in its list skips it.
    a->stopped = true;
    // Told at the next step, holding the animation (and so its delegate) until then.
    Ref<CAAnimation> animation = a->animation;
    CAAnimationClock::shared().performOnNextStep([animation] {
        if (CAAnimationDelegate* d = animation->delegate()) d->animationDidStop(animation.get(), false);
    });
}

void CALayer::addAnimation(CAAnimation* animation, const std::string& givenKey) {
    if (!animation) return;
    Ref<CAAnimation> copy = Ref<CAAnimation>::adopt(static_cast<CAAnimation*>(animation->copy()));
    std::string key = givenKey;
    if (auto* transition = dynamic_cast<CATransition*>(copy.get())) {
        key = kCATransition;
        // Reads the model value now, so hide or show the layer after adding the transition for the
        // change to be noticed.
        transition->setShownBefore(!hidden_);
    }
    if (!key.empty()) removeAnimationForKey(key);
    auto a = std::make_shared<Attached>();
    a->key = key;
    a->animation = copy;
    const double begin = copy->beginTime();
    // A begin time that is zero, negative or not finite means now.
    a->begin = begin > 0 && std::isfinite(begin) ? begin : CACurrentMediaTime();
    a->addedAtStep = CAAnimationClock::shared().stepCount();
    animations_.push_back(a);
    CAAnimationClock::shared().watch(this);
}

CAAnimation* CALayer::animationForKey(const std::string& key) const {
    if (key.empty()) return nullptr;
    for (const auto& a : animations_)
        if (a->key == key) return a->animation.get();
    return nullptr;
}

void CALayer::removeAnimationForKey(const std::string& key) {
    if (key.empty()) return;
    Ref<CALayer> keep(this);
    std::vector<std::shared_ptr<Attached>> matching;
    for (const auto& a : animations_)
        if (a->key == key) matching.push_back(a);
    for (const auto& a : matching) detach(a);
}

void CALayer::delayAnimationForKey(const std::string& key, double seconds) {
    if (key.empty() || !(seconds > 0) || !std::isfinite(seconds)) return;
    // Elapsed time is measured from begin, so adding 0.5 to a begin of 10 makes time 11 count as
    // 0.5 s in rather than 1.
    for (const auto& a : animations_)
        if (a->key == key && !a->stopped) a->begin += seconds;
}

void CALayer::removeAllAnimations() {
    Ref<CALayer> keep(this);
    std::vector<std::shared_ptr<Attached>> all = animations_;
    for (const auto& a : all) detach(a);
}

std::vector<std::string> CALayer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& a : animations_)
        if (!a->key.empty()) keys.push_back(a->key);
    return keys;
}

CALayerState CALayer::modelState() const {
    CALayerState s;
    s.position = position_;
    s.bounds = bounds_;
    s.opacity = opacity_;
    s.transform = transform_;
    s.hidden = hidden_;
    return s;
}

CALayerState CALayer::stateAt(double time) const {
    CALayerState s = modelState();
    // Applied in the order added, each to the result of those before it.
    for (const auto& a : animations_) a->animation->apply(s, time - a->begin);
    return s;
}

CALayerState CALayer::presentationState() const {
    if (animations_.empty()) return modelState();
    return stateAt(CAAnimationClock::shared().frameTime());
}

CALayer* CALayer::presentationLayer() const {
    const CALayerState s = presentationState();
    // Contents and animations are not carried over to the new layer.
    auto* layer = NSCreate<CALayer>();
    layer->position_ = s.position;
    layer->bounds_ = s.bounds;
    layer->opacity_ = s.opacity;
    layer->transform_ = s.transform;
    layer->hidden_ = s.hidden;
    layer->contentsScale_ = contentsScale_;
    layer->opaque_ = opaque_;
    layer->masksToBounds_ = masksToBounds_;
    return layer;
}

bool CALayer::advanceAnimations(double time, uint64_t step) {
    Ref<CALayer> keep(this);  // a delegate may let go of the layer's view
    // Walks a copy, because delegates may add or remove animations during the loop.
    std::vector<std::shared_ptr<Attached>> all = animations_;
    for (const auto& a : all) {
        // Added during this step (by a callback): its turn is the next step.
        if (a->addedAtStep >= step || a->stopped) continue;
        if (std::find(animations_.begin(), animations_.end(), a) == animations_.end()) continue;
        Ref<CAAnimation> animation = a->animation;
        // One call may announce both start and stop: with begin 10 and an active duration of 0.25,
        // a first step at 10.3 does so. The second test reads stopped again because the start
        // callback may have removed the animation.
        if (!a->started && time >= a->begin) {
            a->started = true;
            if (CAAnimationDelegate* d = animation->delegate()) d->animationDidStart(animation.get());
        }
        if (a->started && !a->stopped && time >= a->begin + animation->activeDuration()) {
            // Marked and erased before the delegate hears of it, so a callback that adds a new
            // animation under the same key does not cause a second stop for this one.
            a->stopped = true;
            if (animation->isRemovedOnCompletion()) std::erase(animations_, a);
            if (CAAnimationDelegate* d = animation->delegate()) d->animationDidStop(animation.get(), true);
        }
    }
    // Finished animations that stay on the layer do not count here, though they still shape the
    // presentation values.
    return std::any_of(animations_.begin(), animations_.end(), [](const auto& a) { return !a->stopped; });
}
