#pragma once
// The base of the grid effects: starting one gives the target node a fresh
// active grid of the effect's size and kind (or takes over the node's grid
// when reuses were granted); update(t) then rewrites the grid's vertices or
// tiles from their undeformed state. The grid stays on after the effect ends
// until a CCStopGrid switches it off.
//
// Also here: the three wrappers that drive an effect's amplitude over time,
// and the two instant actions that stop a grid or grant reuses of it.
#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "ccTypes.h"

class CCGridBase;
class CCGrid3D;
class CCTiledGrid3D;

class CCGridAction : public CCActionInterval {
    NS_CLASS(CCGridAction, CCActionInterval)

    static CCGridAction* actionWithSize(ccGridSize gridSize, float duration);
    using CCActionInterval::initWithDuration;
    virtual bool initWithSize(ccGridSize gridSize, float duration);

    // Installs the new grid, or reuses the node's grid; raises "GridBase" /
    // "Cannot reuse grid" when reuses were granted but the grid does not fit.
    void startWithTarget(NSObject* target) override;
    // A CCReverseTime around the receiver.
    CCActionInterval* reverse() override;
    // The same class from the grid size and duration.
    NSObject* copyWithZone(void* zone) const override;

    // A new autoreleased grid of the effect's kind; abstract here ("GridBase").
    virtual CCGridBase* grid();

    ccGridSize gridSize() const { return gridSize_; }
    void setGridSize(ccGridSize gridSize) { gridSize_ = gridSize; }

protected:
    ccGridSize gridSize_;
};

// Effects that bend the picture as one surface (a CCGrid3D).
class CCGrid3DAction : public CCGridAction {
    NS_CLASS(CCGrid3DAction, CCGridAction)

    CCGridBase* grid() override;
    // The target node's grid.
    ccVertex3F vertex(ccGridSize pos) const;
    ccVertex3F originalVertex(ccGridSize pos) const;
    void setVertex(ccGridSize pos, ccVertex3F vertex);

protected:
    CCGrid3D* targetGrid() const;
};

// Effects that move separate tiles (a CCTiledGrid3D).
class CCTiledGrid3DAction : public CCGridAction {
    NS_CLASS(CCTiledGrid3DAction, CCGridAction)

    CCGridBase* grid() override;
    ccQuad3 tile(ccGridSize pos) const;
    ccQuad3 originalTile(ccGridSize pos) const;
    void setTile(ccGridSize pos, const ccQuad3& coords);

protected:
    CCTiledGrid3D* targetGrid() const;
};

// The amplitude wrappers: each sets the wrapped effect's amplitude rate from
// the time, then passes the time on. rate is the exponent (1 at creation).
class CCAmplitudeWrapper : public CCActionInterval {
    NS_CLASS(CCAmplitudeWrapper, CCActionInterval)

    using CCActionInterval::initWithDuration;
    bool initWithAction(CCAction* action, float duration);

    void startWithTarget(NSObject* target) override;
    void stop() override;
    void update(float t) override;
    // A wrapper of the same class around the wrapped effect's reverse.
    CCActionInterval* reverse() override;
    // The same class around a copy of the wrapped effect, with the rate.
    NSObject* copyWithZone(void* zone) const override;

    float rate() const { return rate_; }
    void setRate(float rate) { rate_ = rate; }
    CCActionInterval* innerAction() const { return other_.get(); }

protected:
    // The amplitude rate for the normalised time.
    virtual float amplitudeAt(float t) const {
        (void)t;
        return 1.0f;
    }

    float rate_ = 1.0f;
    Ref<CCActionInterval> other_;
};

// Rises to full at half time and falls back to zero.
class CCAccelDeccelAmplitude : public CCAmplitudeWrapper {
    NS_CLASS(CCAccelDeccelAmplitude, CCAmplitudeWrapper)
    static CCAccelDeccelAmplitude* actionWithAction(CCAction* action, float duration);

protected:
    float amplitudeAt(float t) const override;
};

// From zero to full.
class CCAccelAmplitude : public CCAmplitudeWrapper {
    NS_CLASS(CCAccelAmplitude, CCAmplitudeWrapper)
    static CCAccelAmplitude* actionWithAction(CCAction* action, float duration);

protected:
    float amplitudeAt(float t) const override;
};

// From full to zero.
class CCDeccelAmplitude : public CCAmplitudeWrapper {
    NS_CLASS(CCDeccelAmplitude, CCAmplitudeWrapper)
    static CCDeccelAmplitude* actionWithAction(CCAction* action, float duration);

protected:
    float amplitudeAt(float t) const override;
};

// Switches the target's active grid off (the projection comes back); the
// grid stays attached. Nothing without an active grid.
class CCStopGrid : public CCActionInstant {
    NS_CLASS(CCStopGrid, CCActionInstant)
    static CCStopGrid* action();
    void startWithTarget(NSObject* target) override;
};

// Lets the next `times` grid effects started on the target take its active
// grid over, deformation and all.
class CCReuseGrid : public CCActionInstant {
    NS_CLASS(CCReuseGrid, CCActionInstant)
    static CCReuseGrid* actionWithTimes(int times);
    bool initWithTimes(int times);
    void startWithTarget(NSObject* target) override;
    NSObject* copyWithZone(void* zone) const override;

private:
    int times_ = 0;
};
