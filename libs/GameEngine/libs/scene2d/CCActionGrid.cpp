/*
 * Puts grids on nodes and ties grid effects to timed actions. Starting an effect builds a grid
 * through the virtual grid(), then either hands it to the target node or keeps the node's present
 * grid when reuses are pending. The vertex and tile accessors reach the grid through the node, so
 * they need a started action. Amplitude wrappers pass start, stop and time to an inner action and
 * set its amplitude rate before each update. The stop and reuse instants change the active flag
 * and reuse count that a later start reads.
 */
#include "CCActionGrid.h"

#include <cmath>

#include "CCGrid3D.h"
#include "CCNode.h"
#include "CCTiledGrid3D.h"
#include "Foundation/NSException.h"

NS_IMPLEMENT_CLASS(CCGridAction, CCActionInterval)
NS_IMPLEMENT_CLASS(CCGrid3DAction, CCGridAction)
NS_IMPLEMENT_CLASS(CCTiledGrid3DAction, CCGridAction)
NS_IMPLEMENT_CLASS(CCAmplitudeWrapper, CCActionInterval)
NS_IMPLEMENT_CLASS(CCAccelDeccelAmplitude, CCAmplitudeWrapper)
NS_IMPLEMENT_CLASS(CCAccelAmplitude, CCAmplitudeWrapper)
NS_IMPLEMENT_CLASS(CCDeccelAmplitude, CCAmplitudeWrapper)
NS_IMPLEMENT_CLASS(CCStopGrid, CCActionInstant)
NS_IMPLEMENT_CLASS(CCReuseGrid, CCActionInstant)

namespace {
// Null when the target is null or not a CCNode. The two instant actions test for that and do
// nothing; grid effects use the result directly and so need a real node.
CCNode* gridTargetNode(NSObject* target) { return dynamic_cast<CCNode*>(target); }
}  // namespace

// --- grid action ----------------------------------------------------------------------------------

CCGridAction* CCGridAction::actionWithSize(ccGridSize gridSize, float duration) {
    return NSMakeAutoreleased<CCGridAction>([&](CCGridAction* a) { return a->initWithSize(gridSize, duration); });
}

bool CCGridAction::initWithSize(ccGridSize gridSize, float duration) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    gridSize_ = gridSize;
    return true;
}

void CCGridAction::startWithTarget(NSObject* target) {
    CCActionInterval::startWithTarget(target);
    CCNode* node = gridTargetNode(target);
    // Built even when the old grid is kept, because its class is what the kind check compares
    // with.
    Ref<CCGridBase> newGrid = grid();
    CCGridBase* current = node->grid();
    if (current && current->reuseGrid() > 0) {
        // With a reuse pending, the grid has to be active, equal in size and of the new grid's
        // kind. A 10 by 10 grid offered to a 12 by 12 effect raises, and so does an inactive one.
        if (current->active() && current->gridSize() == gridSize_ && current->isKindOfClass(newGrid->getClass())) {
            current->reuse();
            return;
        }
        NSException::raise("GridBase", "Cannot reuse grid");
    }
    // The old grid goes off before setGrid, which may drop the node's reference to it; current
    // must not be used after that call.
    if (current && current->active()) current->setActive(false);
    node->setGrid(newGrid.get());
    newGrid->setActive(true);
}

CCActionInterval* CCGridAction::reverse() { return CCReverseTime::actionWithAction(this); }

// Enough for effects described by size and duration alone, such as the flips and the page turn;
// effects with more parameters override it.
NSObject* CCGridAction::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCGridAction* c) { return c->initWithSize(gridSize_, duration_); });
}

CCGridBase* CCGridAction::grid() {
    NSException::raise("GridBase", "Abstract class needs implementation");
    return nullptr;
}

// --- 3D and tiled -----------------------------------------------------------------------------------

CCGridBase* CCGrid3DAction::grid() { return CCGrid3D::gridWithSize(gridSize_); }

// The cast relies on startWithTarget having installed or checked a grid of this kind, so call this
// only after the start and while such a grid is on the node.
CCGrid3D* CCGrid3DAction::targetGrid() const { return static_cast<CCGrid3D*>(gridTargetNode(target_)->grid()); }
ccVertex3F CCGrid3DAction::vertex(ccGridSize pos) const { return targetGrid()->vertex(pos); }
ccVertex3F CCGrid3DAction::originalVertex(ccGridSize pos) const { return targetGrid()->originalVertex(pos); }
void CCGrid3DAction::setVertex(ccGridSize pos, ccVertex3F vertex) { targetGrid()->setVertex(pos, vertex); }

CCGridBase* CCTiledGrid3DAction::grid() { return CCTiledGrid3D::gridWithSize(gridSize_); }

CCTiledGrid3D* CCTiledGrid3DAction::targetGrid() const {
    return static_cast<CCTiledGrid3D*>(gridTargetNode(target_)->grid());
}
ccQuad3 CCTiledGrid3DAction::tile(ccGridSize pos) const { return targetGrid()->tile(pos); }
ccQuad3 CCTiledGrid3DAction::originalTile(ccGridSize pos) const { return targetGrid()->originalTile(pos); }
void CCTiledGrid3DAction::setTile(ccGridSize pos, const ccQuad3& coords) { targetGrid()->setTile(pos, coords); }

// --- amplitude wrappers -------------------------------------------------------------------------------

bool CCAmplitudeWrapper::initWithAction(CCAction* action, float duration) {
    if (!CCActionInterval::initWithDuration(duration)) return false;
    rate_ = 1.0f;
    // An action that is not an interval action becomes null here and trips the assertion.
    other_ = dynamic_cast<CCActionInterval*>(action);
    NSAssert(other_ != nullptr, "Amplitude: the action must be an interval action");
    return true;
}

void CCAmplitudeWrapper::startWithTarget(NSObject* target) {
    // The base goes first because it sets target_, which is then passed on.
    CCActionInterval::startWithTarget(target);
    other_->startWithTarget(target_);
}

void CCAmplitudeWrapper::stop() {
    other_->stop();
    CCActionInterval::stop();
}

void CCAmplitudeWrapper::update(float t) {
    // Rate first, so that the inner update at this t already uses it. The time is passed on
    // unbent: the strength changes, not the pace.
    other_->setAmplitudeRate(amplitudeAt(t));
    other_->update(t);
}

CCActionInterval* CCAmplitudeWrapper::reverse() {
    CCActionInterval* reversed = other_->reverse();
    return NSMakeSameClassAutoreleased(this, [&](CCAmplitudeWrapper* w) {
        return w->initWithAction(reversed, duration_);
    });
}

NSObject* CCAmplitudeWrapper::copyWithZone(void*) const {
    // copy() returns an owned reference; adopt takes it over without a further retain, so the
    // local Ref gives it up on return.
    Ref<CCActionInterval> inner = Ref<CCActionInterval>::adopt(static_cast<CCActionInterval*>(other_->copy()));
    return NSMakeSameClass(this, [&](CCAmplitudeWrapper* w) {
        if (!w->initWithAction(inner.get(), duration_)) return false;
        // Set after initWithAction, which resets the rate to 1.
        w->rate_ = rate_;
        return true;
    });
}

CCAccelDeccelAmplitude* CCAccelDeccelAmplitude::actionWithAction(CCAction* action, float duration) {
    return NSMakeAutoreleased<CCAccelDeccelAmplitude>(
        [&](CCAccelDeccelAmplitude* w) { return w->initWithAction(action, duration); });
}

float CCAccelDeccelAmplitude::amplitudeAt(float t) const {
    // A triangle folded at half time, then raised to the rate: t = 0.75 gives 1.5, folded to 0.5,
    // and a rate of 2 makes that 0.25.
    float f = t * 2;
    if (f > 1) f = 1 - (f - 1);
    return powf(f, rate_);
}

CCAccelAmplitude* CCAccelAmplitude::actionWithAction(CCAction* action, float duration) {
    return NSMakeAutoreleased<CCAccelAmplitude>(
        [&](CCAccelAmplitude* w) { return w->initWithAction(action, duration); });
}

// With rate 2, half time gives 0.25; a rate of 0 gives 1 throughout, even at t = 0.
float CCAccelAmplitude::amplitudeAt(float t) const { return powf(t, rate_); }

CCDeccelAmplitude* CCDeccelAmplitude::actionWithAction(CCAction* action, float duration) {
    return NSMakeAutoreleased<CCDeccelAmplitude>(
        [&](CCDeccelAmplitude* w) { return w->initWithAction(action, duration); });
}

float CCDeccelAmplitude::amplitudeAt(float t) const { return powf(1 - t, rate_); }

// --- stop and reuse -------------------------------------------------------------------------------------

CCStopGrid* CCStopGrid::action() { return NSCreate<CCStopGrid>(); }

void CCStopGrid::startWithTarget(NSObject* target) {
    CCActionInstant::startWithTarget(target);
    CCNode* node = gridTargetNode(target);
    CCGridBase* grid = node ? node->grid() : nullptr;
    if (grid && grid->active()) grid->setActive(false);
}

CCReuseGrid* CCReuseGrid::actionWithTimes(int times) {
    return NSMakeAutoreleased<CCReuseGrid>([&](CCReuseGrid* r) { return r->initWithTimes(times); });
}

bool CCReuseGrid::initWithTimes(int times) {
    if (!CCActionInstant::init()) return false;
    times_ = times;
    return true;
}

void CCReuseGrid::startWithTarget(NSObject* target) {
    CCActionInstant::startWithTarget(target);
    CCNode* node = gridTargetNode(target);
    CCGridBase* grid = node ? node->grid() : nullptr;
    // Grants add up: 1 and then 2 leave 3. The grid must already be active, so this action belongs
    // between the effect that installs the grid and the one that takes it over.
    if (grid && grid->active()) grid->setReuseGrid(grid->reuseGrid() + times_);
}

NSObject* CCReuseGrid::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCReuseGrid* r) { return r->initWithTimes(times_); });
}
