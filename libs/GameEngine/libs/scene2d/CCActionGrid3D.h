#pragma once
// Effects that bend a node's picture as one continuous surface (CCGrid3D).
// Each update starts from the undeformed vertices. Positions are given in
// points and kept in pixels as well; radii are in pixels, like the vertices.
#include "CCActionGrid.h"
#include "Foundation/CGGeometry.h"

// Waves across the surface in depth.
class CCWaves3D : public CCGrid3DAction {
    NS_CLASS(CCWaves3D, CCGrid3DAction)
    static CCWaves3D* actionWithWaves(int waves, float amplitude, ccGridSize gridSize, float duration);
    bool initWithWaves(int waves, float amplitude, ccGridSize gridSize, float duration);
    void update(float t) override;
    NSObject* copyWithZone(void* zone) const override;
    float amplitude() const { return amplitude_; }
    void setAmplitude(float amplitude) { amplitude_ = amplitude; }
    float amplitudeRate() const { return amplitudeRate_; }
    void setAmplitudeRate(float rate) override { amplitudeRate_ = rate; }
    float getAmplitudeRate() override { return amplitudeRate_; }

private:
    int waves_ = 0;
    float amplitude_ = 0;
    float amplitudeRate_ = 1.0f;
};

// Turns the picture over about its vertical axis (a 1 x 1 grid).
class CCFlipX3D : public CCGrid3DAction {
    NS_CLASS(CCFlipX3D, CCGrid3DAction)
    static CCFlipX3D* actionWithDuration(float duration);
    bool initWithDuration(float duration) override;
    // Raises "FlipX3D" / "Grid size must be (1,1)" for any other size.
    bool initWithSize(ccGridSize gridSize, float duration) override;
    void update(float t) override;
};

// Turns the picture over about its horizontal axis.
class CCFlipY3D : public CCFlipX3D {
    NS_CLASS(CCFlipY3D, CCFlipX3D)
    static CCFlipY3D* actionWithDuration(float duration);
    void update(float t) override;
};

// Lifts the surface under a round lens; computed again only when it moves.
class CCLens3D : public CCGrid3DAction {
    NS_CLASS(CCLens3D, CCGrid3DAction)
    static CCLens3D* actionWithPosition(CGPoint position, float radius, ccGridSize gridSize, float duration);
    bool initWithPosition(CGPoint position, float radius, ccGridSize gridSize, float duration);
    void update(float t) override;
    NSObject* copyWithZone(void* zone) const override;
    CGPoint position() const { return position_; }
    // In points; marks the lens dirty when it moves.
    void setPosition(CGPoint position);
    float lensEffect() const { return lensEffect_; }
    void setLensEffect(float lensEffect) { lensEffect_ = lensEffect; }

private:
    CGPoint position_;
    CGPoint positionInPixels_;
    float radius_ = 0;
    float lensEffect_ = 0.7f;
    bool dirty_ = false;
};

// Rings spreading from a point, within a radius.
class CCRipple3D : public CCGrid3DAction {
    NS_CLASS(CCRipple3D, CCGrid3DAction)
    static CCRipple3D* actionWithPosition(CGPoint position, float radius, int waves, float amplitude,
                                          ccGridSize gridSize, float duration);
    bool initWithPosition(CGPoint position, float radius, int waves, float amplitude, ccGridSize gridSize,
                          float duration);
    void update(float t) override;
    NSObject* copyWithZone(void* zone) const override;
    CGPoint position() const { return position_; }
    void setPosition(CGPoint position);
    float amplitude() const { return amplitude_; }
    void setAmplitude(float amplitude) { amplitude_ = amplitude; }
    float amplitudeRate() const { return amplitudeRate_; }
    void setAmplitudeRate(float rate) override { amplitudeRate_ = rate; }
    float getAmplitudeRate() override { return amplitudeRate_; }

private:
    CGPoint position_;
    CGPoint positionInPixels_;
    float radius_ = 0;
    int waves_ = 0;
    float amplitude_ = 0;
    float amplitudeRate_ = 1.0f;
};

// Every vertex moved by a random whole number of pixels each update. A range
// below 1 shakes nothing.
class CCShaky3D : public CCGrid3DAction {
    NS_CLASS(CCShaky3D, CCGrid3DAction)
    static CCShaky3D* actionWithRange(int range, bool shakeZ, ccGridSize gridSize, float duration);
    bool initWithRange(int range, bool shakeZ, ccGridSize gridSize, float duration);
    void update(float t) override;
    NSObject* copyWithZone(void* zone) const override;

private:
    int randrange_ = 0;
    bool shakeZ_ = false;
};

// The inner vertices wobble in the plane; the border stays.
class CCLiquid : public CCGrid3DAction {
    NS_CLASS(CCLiquid, CCGrid3DAction)
    static CCLiquid* actionWithWaves(int waves, float amplitude, ccGridSize gridSize, float duration);
    bool initWithWaves(int waves, float amplitude, ccGridSize gridSize, float duration);
    void update(float t) override;
    NSObject* copyWithZone(void* zone) const override;
    float amplitude() const { return amplitude_; }
    void setAmplitude(float amplitude) { amplitude_ = amplitude; }
    float amplitudeRate() const { return amplitudeRate_; }
    void setAmplitudeRate(float rate) override { amplitudeRate_ = rate; }
    float getAmplitudeRate() override { return amplitudeRate_; }

private:
    int waves_ = 0;
    float amplitude_ = 0;
    float amplitudeRate_ = 1.0f;
};

// Waves in the plane, sideways (vertical) and/or up and down (horizontal).
class CCWaves : public CCGrid3DAction {
    NS_CLASS(CCWaves, CCGrid3DAction)
    static CCWaves* actionWithWaves(int waves, float amplitude, bool horizontal, bool vertical, ccGridSize gridSize,
                                    float duration);
    bool initWithWaves(int waves, float amplitude, bool horizontal, bool vertical, ccGridSize gridSize,
                       float duration);
    void update(float t) override;
    NSObject* copyWithZone(void* zone) const override;
    float amplitude() const { return amplitude_; }
    void setAmplitude(float amplitude) { amplitude_ = amplitude; }
    float amplitudeRate() const { return amplitudeRate_; }
    void setAmplitudeRate(float rate) override { amplitudeRate_ = rate; }
    float getAmplitudeRate() override { return amplitudeRate_; }

private:
    int waves_ = 0;
    float amplitude_ = 0;
    float amplitudeRate_ = 1.0f;
    bool vertical_ = false;
    bool horizontal_ = false;
};

// Twists the picture about a point, more the further out.
class CCTwirl : public CCGrid3DAction {
    NS_CLASS(CCTwirl, CCGrid3DAction)
    static CCTwirl* actionWithPosition(CGPoint position, int twirls, float amplitude, ccGridSize gridSize,
                                       float duration);
    bool initWithPosition(CGPoint position, int twirls, float amplitude, ccGridSize gridSize, float duration);
    void update(float t) override;
    NSObject* copyWithZone(void* zone) const override;
    CGPoint position() const { return position_; }
    void setPosition(CGPoint position);
    float amplitude() const { return amplitude_; }
    void setAmplitude(float amplitude) { amplitude_ = amplitude; }
    float amplitudeRate() const { return amplitudeRate_; }
    void setAmplitudeRate(float rate) override { amplitudeRate_ = rate; }
    float getAmplitudeRate() override { return amplitudeRate_; }

private:
    CGPoint position_;
    CGPoint positionInPixels_;
    int twirls_ = 0;
    float amplitude_ = 0;
    float amplitudeRate_ = 1.0f;
};

// A page curling away from its bottom-right corner.
class CCPageTurn3D : public CCGrid3DAction {
    NS_CLASS(CCPageTurn3D, CCGrid3DAction)
    static CCPageTurn3D* actionWithSize(ccGridSize gridSize, float duration);
    void update(float t) override;
};
