/*
 * Turns a component's dictionary into a table of keyframes and moves the sprite by it.
 * initWithDict converts the file's values to node units, then takes texture, pivot and first pose
 * from slot 0. After that, tick samples the table through getInterpolationData at the character's
 * animation time, or, while the character's morph time is 1 or more, blends two stored poses.
 * copyMorphKeyframe, called on the outgoing component, writes those poses into the incoming one,
 * so it must run before that one's first tick of the morph. A parent has to be initialised before
 * its children, whose positions are offset by its pivot.
 */
#include "GameEngineAnimatedCharacterComponent.h"

#include <cmath>

#include "CCTextureCache.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "GameEngineAnimatedCharacter.h"
#include "GameEngineAnimatedCharacterAnimation.h"

NS_IMPLEMENT_CLASS(GameEngineAnimatedCharacterComponent, CCSprite)

namespace {
// The search restarts from the front after each cut, so a marker formed by joining the two sides
// goes as well: "a-h-hdd.png" becomes "a-hd.png" and then "a.png".
std::string withoutHD(std::string path) {
    for (size_t at; (at = path.find("-hd")) != std::string::npos;) path.erase(at, 3);
    return path;
}

// a + (b - a) * num / den: the difference in single precision, the rest in
// double, the result rounded to single precision.
float blend(float a, float b, double num, double den) {
    // With a = 10, b = 30, num = 100 and den = 400 the difference is 20 and the result 15. The
    // callers keep den above zero.
    const float difference = b - a;
    return static_cast<float>(static_cast<double>(a) + static_cast<double>(difference) * num / den);
}
}  // namespace

GameEngineAnimatedCharacterComponent* GameEngineAnimatedCharacterComponent::componentWithDict(
    NSDictionary* dict, GameEngineAnimatedCharacterComponent* parent, GameEngineAnimatedCharacter* character) {
    return NSMakeAutoreleased<GameEngineAnimatedCharacterComponent>(
        [&](GameEngineAnimatedCharacterComponent* c) { return c->initWithDict(dict, parent, character); });
}

// Bad keyframe entries are skipped rather than failing the component; false comes back just when
// the sprite's own init fails. When two entries share an index, the later one overwrites the
// earlier.
bool GameEngineAnimatedCharacterComponent::initWithDict(NSDictionary* dict,
                                                        GameEngineAnimatedCharacterComponent* parent,
                                                        GameEngineAnimatedCharacter* character) {
    if (!CCSprite::init()) return false;
    character_ = character;
    name_ = dict ? dict->stringForKey("name") : std::string();
    // The parent's pivot, in its own coordinates, as its own set-up left it.
    const CGPoint pivot = parent ? CGPointMake(parent->contentSize().width * parent->anchorPoint().x,
                                               parent->contentSize().height * parent->anchorPoint().y)
                                 : CGPointZero;
    NSArray* list = dict ? dict->arrayForKey("keyframes") : nullptr;
    for (unsigned n = 0; list && n < list->count(); ++n) {
        auto* k = dynamic_cast<NSDictionary*>(list->objectAtIndex(n));
        if (!k) {
            NSLog("GameEngineAnimatedCharacterComponent %s: keyframe entry %u is not a dictionary, skipped", name_, n);
            continue;
        }
        const int slot = k->intForKey("index");
        if (slot < 0 || slot >= kKeyframeSlots) {
            NSLog("GameEngineAnimatedCharacterComponent %s: keyframe index %d is outside 0 to %d, skipped", name_, slot,
                  kKeyframeSlots - 1);
            continue;
        }
        GameEngineAnimatedCharacterKeyframe& frame = keyframes_[static_cast<size_t>(slot)];
        // File coordinates are halved to give points: a position.x of 100 is stored as 50.
        frame.position = CGPointMake(k->floatForKey("position.x") * 0.5f, k->floatForKey("position.y") * 0.5f);
        // Nodes place their children from the lower-left corner of the parent's content box, while
        // the file's positions are taken relative to the parent's pivot. Under a parent 40 points
        // wide with anchor 0.5 the pivot is at 20, so the 50 above ends up as 70.
        if (parent) {
            frame.position.x += pivot.x;
            frame.position.y += pivot.y;
        }
        // The sign is flipped because the file's angles turn the opposite way to the clockwise
        // rotation of nodes.
        frame.rotation = -k->floatForKey("rotation");
        frame.anchorPoint = CGPointMake(k->floatForKey("anchorPoint.x") * 0.5f, k->floatForKey("anchorPoint.y") * 0.5f);
        frame.valid = true;
        // Clears the image an earlier entry with the same index may have left, since the new entry
        // need not name one.
        frame.texture = nullptr;
        if (NSString* image = k->stringObjectForKey("relativeImagePath")) {
            const std::string path = withoutHD(image->string());
            if (!path.empty()) frame.texture = CCTextureCache::sharedTextureCache()->addImage(path);
        }
    }

    // Without a keyframe in slot 0 the sprite keeps the state CCSprite::init gave it, and the
    // component still counts as built, so children can hang from it.
    const GameEngineAnimatedCharacterKeyframe& first = keyframes_[0];
    if (!first.valid) return true;
    if (CCTexture2D* texture = first.texture.get()) {
        setTexture(texture);
        const CGSize size = texture->contentSize();
        // The anchor of a node is a fraction of its size, the keyframe's pivot a distance in
        // points: 10 points into a 40 point wide image gives 0.25. The rectangle is set first so
        // that the content size matches the image when children read it.
        setTextureRect(CGRectMake(0, 0, size.width, size.height));
        // A texture without extent keeps the centred pivot rather than dividing by zero.
        if (size.width > 0 && size.height > 0)
            setAnchorPoint(CGPointMake(static_cast<float>(static_cast<double>(first.anchorPoint.x) / size.width),
                                       static_cast<float>(static_cast<double>(first.anchorPoint.y) / size.height)));
    }
    setPosition(first.position);
    setRotation(first.rotation);
    return true;
}

int GameEngineAnimatedCharacterComponent::frameTime() const {
    // The component's own animation spaces its keyframes, also while the
    // character still plays another one (when a morph into this one begins).
    if (animation_) return animation_->frameTime();
    // Stands in until setAnimation has been called. A result of 0 makes getInterpolationData
    // return the zero pose.
    GameEngineAnimatedCharacterAnimation* active = character_ ? character_->activeAnimation() : nullptr;
    return active ? active->frameTime() : 0;
}

void GameEngineAnimatedCharacterComponent::getInterpolationData(float time,
                                                                GameEngineAnimatedCharacterKeyframe& data) const {
    data.position = CGPointZero;
    data.rotation = 0;
    const int frame = frameTime();
    // Before the start (or not a time at all, or no spacing): no keyframe yet.
    if (frame <= 0 || !(time >= 0)) return;
    // At 100 ms a frame, time 250 gives 2.5 and so slot 2. The limit is tested on the float,
    // before the cast, because converting a float too large for int is undefined.
    const float slots = time / static_cast<float>(frame);
    // Past the last slot the table ends: the last keyframe holds.
    const int i = slots < static_cast<float>(kKeyframeSlots) ? static_cast<int>(slots) : kKeyframeSlots - 1;

    // Empty slots are normal, so the search walks back to the nearest filled one. With keyframes
    // in slots 2 and 6, times in slots 2 to 5 all find slot 2 here and slot 6 below.
    int previous = i;
    while (previous >= 0 && !keyframes_[static_cast<size_t>(previous)].valid) --previous;
    if (previous < 0) return;
    // From slot 48 on no later keyframe is looked for.
    int next = -1;
    if (i + 1 <= kKeyframeSlots - 2)
        for (int s = i + 1; s < kKeyframeSlots; ++s)
            if (keyframes_[static_cast<size_t>(s)].valid) {
                next = s;
                break;
            }

    const GameEngineAnimatedCharacterKeyframe& p = keyframes_[static_cast<size_t>(previous)];
    // After the last keyframe its pose is held; the animation is not blended back to its beginning
    // here.
    if (next < 0) {
        data.position = p.position;
        data.rotation = p.rotation;
        return;
    }
    const GameEngineAnimatedCharacterKeyframe& n = keyframes_[static_cast<size_t>(next)];
    // For slots 2 and 6 at 100 ms, start is 200 and span 400; at time 300 elapsed is 100, a
    // quarter of the way. next is greater than previous and frame is positive, so span is not
    // zero.
    const int start = previous * frame;
    const int span = (next - previous) * frame;
    const float elapsed = time - static_cast<float>(start);
    data.position.x = blend(p.position.x, n.position.x, elapsed, span);
    data.position.y = blend(p.position.y, n.position.y, elapsed, span);
    // Angles are blended as plain numbers without wrapping, so 0 to -360 is one full turn.
    data.rotation = blend(p.rotation, n.rotation, elapsed, span);
}

// Reads this component's position and rotation as they stand on screen, so call it before this
// component is posed anew. A morph begun in the middle of another then starts from the blended
// pose instead of jumping. Only position and rotation of the stored poses are written; tick reads
// nothing else from them.
void GameEngineAnimatedCharacterComponent::copyMorphKeyframe(GameEngineAnimatedCharacterComponent* next,
                                                             float time) const {
    if (!next) return;
    GameEngineAnimatedCharacterKeyframe end;
    next->getInterpolationData(time, end);
    next->morphEndKeyframe_.position = end.position;
    next->morphEndKeyframe_.rotation = end.rotation;
    next->morphStartKeyframe_.position = position();
    next->morphStartKeyframe_.rotation = rotation();
}

void GameEngineAnimatedCharacterComponent::tick(float) {
    if (!character_) return;
    // Below 1 the morph is over and the table rules again. The test comes first, so the stored
    // morph poses may be stale or unset outside a morph.
    if (character_->morphTime() < 1) {
        GameEngineAnimatedCharacterKeyframe pose;
        getInterpolationData(static_cast<float>(character_->animationTime()), pose);
        setRotation(pose.rotation);
        setPosition(pose.position);
        return;
    }
    // The morph time counts down: with an initial 200 and 50 left, done is 150 of 200, three
    // quarters of the way to the end pose. An initial length of zero gives 1 of 1, the end pose
    // itself, without a division by zero.
    const double initial = character_->morphTimeInitial();
    // A morph whose length was changed to nothing stands at its end.
    const double done = initial > 0 ? initial - character_->morphTime() : 1;
    const double length = initial > 0 ? initial : 1;
    const GameEngineAnimatedCharacterKeyframe& a = morphStartKeyframe_;
    const GameEngineAnimatedCharacterKeyframe& b = morphEndKeyframe_;
    setRotation(blend(a.rotation, b.rotation, done, length));
    setPosition(
        CGPointMake(blend(a.position.x, b.position.x, done, length), blend(a.position.y, b.position.y, done, length)));
}
