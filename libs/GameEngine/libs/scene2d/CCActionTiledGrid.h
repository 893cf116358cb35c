#pragma once
// Effects that move each cell of a node's picture as a separate tile
// (CCTiledGrid3D). Each update starts from the undeformed tiles, except the
// shatter, which writes once. The random ones draw from the process-wide
// rand() sequence; a range below 1 moves nothing.
#include <vector>

#include "CCActionGrid.h"
#include "Foundation/CGGeometry.h"

// Every corner of every tile shaken independently, each update.
class CCShakyTiles3D : public CCTiledGrid3DAction {
    NS_CLASS(CCShakyTiles3D, CCTiledGrid3DAction)
    static CCShakyTiles3D* actionWithRange(int range, bool shakeZ, ccGridSize gridSize, float duration);
    bool initWithRange(int range, bool shakeZ, ccGridSize gridSize, float duration);
    void update(float t) override;
    NSObject* copyWithZone(void* zone) const override;

private:
    int randrange_ = 0;
    bool shakeZ_ = false;
};

// Every corner shaken once, at the first update; the pieces stay.
class CCShatteredTiles3D : public CCTiledGrid3DAction {
    NS_CLASS(CCShatteredTiles3D, CCTiledGrid3DAction)
    static CCShatteredTiles3D* actionWithRange(int range, bool shatterZ, ccGridSize gridSize, float duration);
    bool initWithRange(int range, bool shatterZ, ccGridSize gridSize, float duration);
    void update(float t) override;
    NSObject* copyWithZone(void* zone) const override;

private:
    int randrange_ = 0;
    bool once_ = false;
    bool shatterZ_ = false;
};

// One tile's way to its shuffled place, in cells.
struct ShuffledTile {
    CGPoint currentOffset;
    CGPoint startCell;
    ccGridSize cellDelta;
};

// Every tile slides by whole cells to a shuffled place. A seed of -1 leaves
// the random sequence as it is.
class CCShuffleTiles : public CCTiledGrid3DAction {
    NS_CLASS(CCShuffleTiles, CCTiledGrid3DAction)
    static CCShuffleTiles* actionWithSeed(int seed, ccGridSize gridSize, float duration);
    bool initWithSeed(int seed, ccGridSize gridSize, float duration);
    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    NSObject* copyWithZone(void* zone) const override;

    // Fisher-Yates from the back with rand().
    static void shuffle(int* array, unsigned count);
    ccGridSize getDelta(ccGridSize pos) const;
    void placeTile(ccGridSize pos, const ShuffledTile& tile);

    const std::vector<int>& tilesOrder() const { return tilesOrder_; }

private:
    int seed_ = 0;
    unsigned tilesCount_ = 0;
    std::vector<int> tilesOrder_;
    std::vector<ShuffledTile> tiles_;
};

// Shrinks tiles towards their centre in a sweep from the bottom-left, so the
// top-right goes last.
class CCFadeOutTRTiles : public CCTiledGrid3DAction {
    NS_CLASS(CCFadeOutTRTiles, CCTiledGrid3DAction)
    static CCFadeOutTRTiles* actionWithSize(ccGridSize gridSize, float duration);
    void update(float t) override;
    // 0: off; below 1: shrunk by that much; 1 or more: whole.
    virtual float testFunc(ccGridSize pos, float time) const;
    virtual void transformTile(ccGridSize pos, float distance);
    void turnOnTile(ccGridSize pos);
    void turnOffTile(ccGridSize pos);
};

class CCFadeOutBLTiles : public CCFadeOutTRTiles {
    NS_CLASS(CCFadeOutBLTiles, CCFadeOutTRTiles)
    static CCFadeOutBLTiles* actionWithSize(ccGridSize gridSize, float duration);
    float testFunc(ccGridSize pos, float time) const override;
};

// Rows shrink vertically, from the bottom up.
class CCFadeOutUpTiles : public CCFadeOutTRTiles {
    NS_CLASS(CCFadeOutUpTiles, CCFadeOutTRTiles)
    static CCFadeOutUpTiles* actionWithSize(ccGridSize gridSize, float duration);
    float testFunc(ccGridSize pos, float time) const override;
    void transformTile(ccGridSize pos, float distance) override;
};

class CCFadeOutDownTiles : public CCFadeOutUpTiles {
    NS_CLASS(CCFadeOutDownTiles, CCFadeOutUpTiles)
    static CCFadeOutDownTiles* actionWithSize(ccGridSize gridSize, float duration);
    float testFunc(ccGridSize pos, float time) const override;
};

// Tiles switched off one by one in a shuffled order.
class CCTurnOffTiles : public CCTiledGrid3DAction {
    NS_CLASS(CCTurnOffTiles, CCTiledGrid3DAction)
    static CCTurnOffTiles* actionWithSize(ccGridSize gridSize, float duration);
    static CCTurnOffTiles* actionWithSeed(int seed, ccGridSize gridSize, float duration);
    bool initWithSize(ccGridSize gridSize, float duration) override;
    bool initWithSeed(int seed, ccGridSize gridSize, float duration);
    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    NSObject* copyWithZone(void* zone) const override;
    void turnOnTile(ccGridSize pos);
    void turnOffTile(ccGridSize pos);

    const std::vector<int>& tilesOrder() const { return tilesOrder_; }

private:
    int seed_ = 0;
    unsigned tilesCount_ = 0;
    std::vector<int> tilesOrder_;
};

// Tiles waving in depth, each flat.
class CCWavesTiles3D : public CCTiledGrid3DAction {
    NS_CLASS(CCWavesTiles3D, CCTiledGrid3DAction)
    static CCWavesTiles3D* actionWithWaves(int waves, float amplitude, ccGridSize gridSize, float duration);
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

// Tiles jumping in depth, neighbours in opposite phase.
class CCJumpTiles3D : public CCTiledGrid3DAction {
    NS_CLASS(CCJumpTiles3D, CCTiledGrid3DAction)
    static CCJumpTiles3D* actionWithJumps(int jumps, float amplitude, ccGridSize gridSize, float duration);
    bool initWithJumps(int jumps, float amplitude, ccGridSize gridSize, float duration);
    void update(float t) override;
    NSObject* copyWithZone(void* zone) const override;
    float amplitude() const { return amplitude_; }
    void setAmplitude(float amplitude) { amplitude_ = amplitude; }
    float amplitudeRate() const { return amplitudeRate_; }
    void setAmplitudeRate(float rate) override { amplitudeRate_ = rate; }
    float getAmplitudeRate() override { return amplitudeRate_; }

private:
    int jumps_ = 0;
    float amplitude_ = 0;
    float amplitudeRate_ = 1.0f;
};

// Rows sliding out sideways, alternately left and right, by the window width.
class CCSplitRows : public CCTiledGrid3DAction {
    NS_CLASS(CCSplitRows, CCTiledGrid3DAction)
    static CCSplitRows* actionWithRows(int rows, float duration);
    bool initWithRows(int rows, float duration);
    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    NSObject* copyWithZone(void* zone) const override;

private:
    int rows_ = 0;
    CGSize winSize_;
};

// Columns sliding out up and down, alternately, by the window height.
class CCSplitCols : public CCTiledGrid3DAction {
    NS_CLASS(CCSplitCols, CCTiledGrid3DAction)
    static CCSplitCols* actionWithCols(int cols, float duration);
    bool initWithCols(int cols, float duration);
    void startWithTarget(NSObject* target) override;
    void update(float t) override;
    NSObject* copyWithZone(void* zone) const override;

private:
    int cols_ = 0;
    CGSize winSize_;
};
