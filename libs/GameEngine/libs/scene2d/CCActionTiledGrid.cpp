/*
 * Animates a node's picture by rewriting the corner positions of its grid tiles as time runs. An
 * action gets its grid size and settings at init, prepares what depends on the target or on chance
 * in startWithTarget(), and then computes tiles from t in update(), reading with originalTile()
 * and writing with setTile(). The fades share one update() and differ in the virtual testFunc()
 * and transformTile(). Shuffle and turn-off number the tiles column by column, x * gridSize_.y +
 * y, and the code that fills or reads these orders has to keep to that.
 */
#include "CCActionTiledGrid.h"

#include <cmath>
#include <cstdlib>
#include <numeric>

#include "CCDirector.h"
#include "CCNode.h"
#include "CCTiledGrid3D.h"

NS_IMPLEMENT_CLASS(CCShakyTiles3D, CCTiledGrid3DAction)
NS_IMPLEMENT_CLASS(CCShatteredTiles3D, CCTiledGrid3DAction)
NS_IMPLEMENT_CLASS(CCShuffleTiles, CCTiledGrid3DAction)
NS_IMPLEMENT_CLASS(CCFadeOutTRTiles, CCTiledGrid3DAction)
NS_IMPLEMENT_CLASS(CCFadeOutBLTiles, CCFadeOutTRTiles)
NS_IMPLEMENT_CLASS(CCFadeOutUpTiles, CCFadeOutTRTiles)
NS_IMPLEMENT_CLASS(CCFadeOutDownTiles, CCFadeOutUpTiles)
NS_IMPLEMENT_CLASS(CCTurnOffTiles, CCTiledGrid3DAction)
NS_IMPLEMENT_CLASS(CCWavesTiles3D, CCTiledGrid3DAction)
NS_IMPLEMENT_CLASS(CCJumpTiles3D, CCTiledGrid3DAction)
NS_IMPLEMENT_CLASS(CCSplitRows, CCTiledGrid3DAction)
NS_IMPLEMENT_CLASS(CCSplitCols, CCTiledGrid3DAction)

namespace {
constexpr float kTiledGridPi = static_cast<float>(M_PI);

// The result runs from -range to range - 1: a range of 3 gives -3 to 2. A range of 0 would divide
// by zero, so callers check for at least 1 first.
float tileRandomShift(int range) { return static_cast<float>(rand() % (range * 2) - range); }

// The twelve (or eight) draws of a shaken tile: x of the four corners, then
// y, then z.
void shakeTile(ccQuad3& q, int range, bool withZ) {
    // The corner order and the x, y, z passes fix which rand() value lands where. Changing either
    // gives a different picture for the same seed.
    ccVertex3F* corners[4] = {&q.bl, &q.br, &q.tl, &q.tr};
    for (ccVertex3F* c : corners) c->x += tileRandomShift(range);
    for (ccVertex3F* c : corners) c->y += tileRandomShift(range);
    if (withZ)
        for (ccVertex3F* c : corners) c->z += tileRandomShift(range);
}

// A tile of zero size draws nothing.
void setTileOff(CCTiledGrid3DAction* a, ccGridSize pos) { a->setTile(pos, ccQuad3{}); }
// Writing the undeformed tile back undoes an earlier shrink or switch-off.
void setTileOn(CCTiledGrid3DAction* a, ccGridSize pos) { a->setTile(pos, a->originalTile(pos)); }

// A shuffled order of 0 .. count - 1, seeded unless the seed is -1.
std::vector<int> shuffledOrder(int seed, unsigned count) {
    // srand() restarts the process-wide sequence, so a fixed seed repeats the same order at each
    // start and also sets what later rand() callers draw.
    if (seed != -1) srand(static_cast<unsigned>(seed));
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    CCShuffleTiles::shuffle(order.data(), count);
    return order;
}

CCNode* tiledGridNode(NSObject* target) { return dynamic_cast<CCNode*>(target); }
// The target has to be a CCNode that already has a grid, as both are used without a check.
CGPoint gridStep(NSObject* target) { return tiledGridNode(target)->grid()->step(); }
}  // namespace

// --- shaky --------------------------------------------------------------------------------------

CCShakyTiles3D* CCShakyTiles3D::actionWithRange(int range, bool shakeZ, ccGridSize gridSize, float duration) {
    return NSMakeAutoreleased<CCShakyTiles3D>(
        [&](CCShakyTiles3D* a) { return a->initWithRange(range, shakeZ, gridSize, duration); });
}

bool CCShakyTiles3D::initWithRange(int range, bool shakeZ, ccGridSize gridSize, float duration) {
    if (!initWithSize(gridSize, duration)) return false;
    randrange_ = range;
    shakeZ_ = shakeZ;
    return true;
}

void CCShakyTiles3D::update(float) {
    // Also keeps a zero range away from the remainder in tileRandomShift().
    if (randrange_ < 1) return;
    for (int i = 0; i < gridSize_.x; ++i) {
        for (int j = 0; j < gridSize_.y; ++j) {
            // Starting from the original keeps the shakes from adding up, so a corner stays within
            // the range of its rest position however long the action runs.
            ccQuad3 q = originalTile(ccg(i, j));
            shakeTile(q, randrange_, shakeZ_);
            setTile(ccg(i, j), q);
        }
    }
}

NSObject* CCShakyTiles3D::copyWithZone(void*) const {
    return NSMakeSameClass(this,
                           [&](CCShakyTiles3D* c) { return c->initWithRange(randrange_, shakeZ_, gridSize_, duration_); });
}

// --- shattered ------------------------------------------------------------------------------------

CCShatteredTiles3D* CCShatteredTiles3D::actionWithRange(int range, bool shatterZ, ccGridSize gridSize,
                                                        float duration) {
    return NSMakeAutoreleased<CCShatteredTiles3D>(
        [&](CCShatteredTiles3D* a) { return a->initWithRange(range, shatterZ, gridSize, duration); });
}

bool CCShatteredTiles3D::initWithRange(int range, bool shatterZ, ccGridSize gridSize, float duration) {
    if (!initWithSize(gridSize, duration)) return false;
    // Copies are built through this method too, so a copy shatters afresh with its own random
    // draws.
    once_ = false;
    randrange_ = range;
    shatterZ_ = shatterZ;
    return true;
}

void CCShatteredTiles3D::update(float) {
    // Later updates leave the grid alone, which is what keeps the pieces still after the first
    // draw.
    if (once_) return;
    if (randrange_ >= 1) {
        for (int i = 0; i < gridSize_.x; ++i) {
            for (int j = 0; j < gridSize_.y; ++j) {
                ccQuad3 q = originalTile(ccg(i, j));
                shakeTile(q, randrange_, shatterZ_);
                setTile(ccg(i, j), q);
            }
        }
    }
    once_ = true;
}

NSObject* CCShatteredTiles3D::copyWithZone(void*) const {
    return NSMakeSameClass(
        this, [&](CCShatteredTiles3D* c) { return c->initWithRange(randrange_, shatterZ_, gridSize_, duration_); });
}

// --- shuffle --------------------------------------------------------------------------------------

CCShuffleTiles* CCShuffleTiles::actionWithSeed(int seed, ccGridSize gridSize, float duration) {
    return NSMakeAutoreleased<CCShuffleTiles>(
        [&](CCShuffleTiles* a) { return a->initWithSeed(seed, gridSize, duration); });
}

bool CCShuffleTiles::initWithSeed(int seed, ccGridSize gridSize, float duration) {
    if (!initWithSize(gridSize, duration)) return false;
    seed_ = seed;
    return true;
}

void CCShuffleTiles::shuffle(int* array, unsigned count) {
    // The count is made signed before 1 is subtracted, so a count of 0 starts at -1 and the loop
    // is skipped. The step at i = 0 swaps an element with itself but still uses up one rand()
    // value.
    for (int i = static_cast<int>(count) - 1; i >= 0; --i) {
        const int j = rand() % (i + 1);
        std::swap(array[i], array[j]);
    }
}

ccGridSize CCShuffleTiles::getDelta(ccGridSize pos) const {
    // The position in tilesOrder_ is the tile and the value there is the cell it moves to. In a
    // grid 3 tiles high, tile (1, 2) has index 1 * 3 + 2 = 5; if the order holds 7 there, the goal
    // is (7 / 3, 7 % 3) = (2, 1) and the delta is (1, -1).
    const int idx = tilesOrder_[size_t(pos.x) * gridSize_.y + pos.y];
    const float x = static_cast<float>(idx / gridSize_.y), y = static_cast<float>(idx % gridSize_.y);
    return ccg(static_cast<int>(x - pos.x), static_cast<int>(y - pos.y));
}

void CCShuffleTiles::placeTile(ccGridSize pos, const ShuffledTile& t) {
    ccQuad3 q = originalTile(pos);
    const CGPoint step = gridStep(target_);
    // Cells become grid units and the fraction is cut off towards zero, so tiles move in whole
    // units: half a cell at a step of 25 is 12.5 and becomes 12.
    const float ox = static_cast<float>(static_cast<int>(t.currentOffset.x * step.x));
    const float oy = static_cast<float>(static_cast<int>(t.currentOffset.y * step.y));
    for (ccVertex3F* c : {&q.bl, &q.br, &q.tl, &q.tr}) {
        c->x += ox;
        c->y += oy;
    }
    setTile(pos, q);
}

void CCShuffleTiles::startWithTarget(NSObject* target) {
    CCTiledGrid3DAction::startWithTarget(target);
    tilesCount_ = unsigned(gridSize_.x * gridSize_.y);
    // The order has to be filled before the loop below, because getDelta() reads it. With a seed
    // of -1 a restart draws a new order.
    tilesOrder_ = shuffledOrder(seed_, tilesCount_);
    tiles_.clear();
    tiles_.reserve(tilesCount_);
    for (int i = 0; i < gridSize_.x; ++i) {
        for (int j = 0; j < gridSize_.y; ++j) {
            ShuffledTile t;
            t.startCell = t.currentOffset = CGPointMake(i, j);
            t.cellDelta = getDelta(ccg(i, j));
            tiles_.push_back(t);
        }
    }
}

void CCShuffleTiles::update(float t) {
    size_t k = 0;
    for (int i = 0; i < gridSize_.x; ++i) {
        for (int j = 0; j < gridSize_.y; ++j) {
            // k relies on these loops running in the same order as those in startWithTarget() that
            // filled tiles_.
            ShuffledTile& tile = tiles_[k++];
            // The offset is worked out from the full delta each time, not added to the last one,
            // so t = 0 is the rest position and t = 1 the shuffled place. A delta of (2, -1) at t
            // = 0.5 gives (1, -0.5).
            tile.currentOffset = CGPointMake(tile.cellDelta.x * t, tile.cellDelta.y * t);
            placeTile(ccg(i, j), tile);
        }
    }
}

NSObject* CCShuffleTiles::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCShuffleTiles* c) { return c->initWithSeed(seed_, gridSize_, duration_); });
}

// --- fades ----------------------------------------------------------------------------------------

CCFadeOutTRTiles* CCFadeOutTRTiles::actionWithSize(ccGridSize gridSize, float duration) {
    return NSMakeAutoreleased<CCFadeOutTRTiles>(
        [&](CCFadeOutTRTiles* a) { return a->initWithSize(gridSize, duration); });
}

float CCFadeOutTRTiles::testFunc(ccGridSize pos, float time) const {
    const CGPoint n = CGPointMake(gridSize_.x * time, gridSize_.y * time);
    // At t = 0 the divisor is zero; 1 keeps the whole picture visible.
    if (n.x + n.y == 0.0f) return 1.0f;
    // The sixth power makes the edge of the sweep steep. In a 4 by 4 grid at t = 0.5 the divisor
    // is 4: tile (0, 0) gives 0 and is off, (1, 1) gives (2 / 4)^6, about 0.016, and (2, 2) gives
    // 1 and is whole. At t = 1 tile (3, 3) still gives (6 / 8)^6, about 0.18.
    return powf((pos.x + pos.y) / (n.x + n.y), 6);
}

void CCFadeOutTRTiles::turnOnTile(ccGridSize pos) { setTileOn(this, pos); }
void CCFadeOutTRTiles::turnOffTile(ccGridSize pos) { setTileOff(this, pos); }

void CCFadeOutTRTiles::transformTile(ccGridSize pos, float distance) {
    ccQuad3 q = originalTile(pos);
    const CGPoint step = gridStep(target_);
    // Each side moves in by half of what is to be lost. With a step of 20 and a distance of 0.25,
    // dx is 7.5 and a tile 20 wide keeps 5, a quarter of its width.
    const float dx = step.x / 2.0f * (1.0f - distance);
    const float dy = step.y / 2.0f * (1.0f - distance);
    q.bl.x += dx;
    q.bl.y += dy;
    q.br.x -= dx;
    q.br.y += dy;
    q.tl.x += dx;
    q.tl.y -= dy;
    q.tr.x -= dx;
    q.tr.y -= dy;
    setTile(pos, q);
}

void CCFadeOutTRTiles::update(float t) {
    for (int i = 0; i < gridSize_.x; ++i) {
        for (int j = 0; j < gridSize_.y; ++j) {
            // This call and transformTile() are virtual, so the subclasses steer the sweep from
            // here. Each tile is written in each of the three cases, so tiles come back if t runs
            // backwards.
            const float distance = testFunc(ccg(i, j), t);
            if (distance == 0) turnOffTile(ccg(i, j));
            else if (distance < 1) transformTile(ccg(i, j), distance);
            else turnOnTile(ccg(i, j));
        }
    }
}

CCFadeOutBLTiles* CCFadeOutBLTiles::actionWithSize(ccGridSize gridSize, float duration) {
    return NSMakeAutoreleased<CCFadeOutBLTiles>(
        [&](CCFadeOutBLTiles* a) { return a->initWithSize(gridSize, duration); });
}

float CCFadeOutBLTiles::testFunc(ccGridSize pos, float time) const {
    const CGPoint n = CGPointMake(gridSize_.x * (1.0f - time), gridSize_.y * (1.0f - time));
    // Avoids dividing by zero, and means tile (0, 0) stays whole for the entire run.
    if (pos.x + pos.y == 0) return 1.0f;
    // Here the limit shrinks with time, so the far corner goes first. In a 4 by 4 grid at t = 0.5
    // it is 4: tile (3, 3) gives (4 / 6)^6, about 0.09, while (2, 2) gives 1. At t = 1 it is 0,
    // which turns off the tiles other than (0, 0).
    return powf((n.x + n.y) / (pos.x + pos.y), 6);
}

CCFadeOutUpTiles* CCFadeOutUpTiles::actionWithSize(ccGridSize gridSize, float duration) {
    return NSMakeAutoreleased<CCFadeOutUpTiles>(
        [&](CCFadeOutUpTiles* a) { return a->initWithSize(gridSize, duration); });
}

float CCFadeOutUpTiles::testFunc(ccGridSize pos, float time) const {
    const float ny = gridSize_.y * time;
    if (ny == 0.0f) return 1.0f;
    // Only the row counts, so a row changes as one. With 4 rows at t = 0.5, ny is 2: row 0 is off,
    // row 1 gives (1 / 2)^6, about 0.016, and rows 2 and 3 are whole.
    return powf(pos.y / ny, 6);
}

void CCFadeOutUpTiles::transformTile(ccGridSize pos, float distance) {
    ccQuad3 q = originalTile(pos);
    // x is left alone, so a tile closes to a flat line across its full width and the rows show no
    // gaps between columns.
    const float dy = gridStep(target_).y / 2.0f * (1.0f - distance);
    q.bl.y += dy;
    q.br.y += dy;
    q.tl.y -= dy;
    q.tr.y -= dy;
    setTile(pos, q);
}

CCFadeOutDownTiles* CCFadeOutDownTiles::actionWithSize(ccGridSize gridSize, float duration) {
    return NSMakeAutoreleased<CCFadeOutDownTiles>(
        [&](CCFadeOutDownTiles* a) { return a->initWithSize(gridSize, duration); });
}

float CCFadeOutDownTiles::testFunc(ccGridSize pos, float time) const {
    const float ny = gridSize_.y * (1.0f - time);
    // Row 0 would divide by zero; it stays whole throughout.
    if (pos.y == 0) return 1.0f;
    // With 4 rows at t = 0.5, row 3 gives (2 / 3)^6, about 0.09, and row 2 gives 1, so the top row
    // goes first. The vertical shrink is inherited.
    return powf(ny / pos.y, 6);
}

// --- turn off -------------------------------------------------------------------------------------

CCTurnOffTiles* CCTurnOffTiles::actionWithSize(ccGridSize gridSize, float duration) {
    return NSMakeAutoreleased<CCTurnOffTiles>([&](CCTurnOffTiles* a) { return a->initWithSize(gridSize, duration); });
}

CCTurnOffTiles* CCTurnOffTiles::actionWithSeed(int seed, ccGridSize gridSize, float duration) {
    return NSMakeAutoreleased<CCTurnOffTiles>(
        [&](CCTurnOffTiles* a) { return a->initWithSeed(seed, gridSize, duration); });
}

bool CCTurnOffTiles::initWithSize(ccGridSize gridSize, float duration) {
    // Seed 0 is a real seed, unlike -1, so an action made from a size alone reseeds rand() and
    // repeats the same order at each start.
    return initWithSeed(0, gridSize, duration);
}

bool CCTurnOffTiles::initWithSeed(int seed, ccGridSize gridSize, float duration) {
    // The base class is named on purpose: an unqualified call would reach the override above,
    // which calls back here without end.
    if (!CCTiledGrid3DAction::initWithSize(gridSize, duration)) return false;
    seed_ = seed;
    return true;
}

void CCTurnOffTiles::turnOnTile(ccGridSize pos) { setTileOn(this, pos); }
void CCTurnOffTiles::turnOffTile(ccGridSize pos) { setTileOff(this, pos); }

void CCTurnOffTiles::startWithTarget(NSObject* target) {
    CCTiledGrid3DAction::startWithTarget(target);
    tilesCount_ = unsigned(gridSize_.x * gridSize_.y);
    tilesOrder_ = shuffledOrder(seed_, tilesCount_);
}

void CCTurnOffTiles::update(float t) {
    // Number of tiles that are off by now, rounded down: 12 tiles at t = 0.3 give 3.6, so 3. At t
    // = 1 it is all of them.
    const unsigned l = static_cast<unsigned>(t * tilesCount_);
    for (unsigned i = 0; i < tilesCount_; ++i) {
        // Read the other way round from getDelta(): the position is the tile's turn and the value
        // is the tile itself. In a grid 3 tiles high, 7 is tile (2, 1).
        const int v = tilesOrder_[i];
        const ccGridSize pos = ccg(v / gridSize_.y, v % gridSize_.y);
        if (i < l) turnOffTile(pos);
        else turnOnTile(pos);
    }
}

NSObject* CCTurnOffTiles::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCTurnOffTiles* c) { return c->initWithSeed(seed_, gridSize_, duration_); });
}

// --- waves and jumps ------------------------------------------------------------------------------

CCWavesTiles3D* CCWavesTiles3D::actionWithWaves(int waves, float amplitude, ccGridSize gridSize, float duration) {
    return NSMakeAutoreleased<CCWavesTiles3D>(
        [&](CCWavesTiles3D* a) { return a->initWithWaves(waves, amplitude, gridSize, duration); });
}

bool CCWavesTiles3D::initWithWaves(int waves, float amplitude, ccGridSize gridSize, float duration) {
    if (!initWithSize(gridSize, duration)) return false;
    waves_ = waves;
    amplitude_ = amplitude;
    // Copies go through this method, so they start at a rate of 1 whatever rate was set on the
    // source.
    amplitudeRate_ = 1.0f;
    return true;
}

void CCWavesTiles3D::update(float t) {
    for (int i = 0; i < gridSize_.x; ++i) {
        for (int j = 0; j < gridSize_.y; ++j) {
            ccQuad3 q = originalTile(ccg(i, j));
            // The tile's rest position shifts the phase, which makes the wave travel across the
            // grid; a corner sum of 157 is about a quarter of a cycle ahead. For that reason tiles
            // away from the origin need not be at depth 0 when t is 0 or 1.
            const float z =
                sinf(t * kTiledGridPi * waves_ * 2 + (q.bl.y + q.bl.x) * .01f) * amplitude_ * amplitudeRate_;
            // One depth for all four corners keeps the tile flat. It replaces the original z,
            // whereas the jump adds to it.
            q.bl.z = q.br.z = q.tl.z = q.tr.z = z;
            setTile(ccg(i, j), q);
        }
    }
}

NSObject* CCWavesTiles3D::copyWithZone(void*) const {
    return NSMakeSameClass(this,
                           [&](CCWavesTiles3D* c) { return c->initWithWaves(waves_, amplitude_, gridSize_, duration_); });
}

CCJumpTiles3D* CCJumpTiles3D::actionWithJumps(int jumps, float amplitude, ccGridSize gridSize, float duration) {
    return NSMakeAutoreleased<CCJumpTiles3D>(
        [&](CCJumpTiles3D* a) { return a->initWithJumps(jumps, amplitude, gridSize, duration); });
}

bool CCJumpTiles3D::initWithJumps(int jumps, float amplitude, ccGridSize gridSize, float duration) {
    if (!initWithSize(gridSize, duration)) return false;
    jumps_ = jumps;
    amplitude_ = amplitude;
    amplitudeRate_ = 1.0f;
    return true;
}

void CCJumpTiles3D::update(float t) {
    const float sinz = sinf(kTiledGridPi * t * jumps_ * 2) * amplitude_ * amplitudeRate_;
    // The added 1 is half a cycle, so this is the opposite of sinz. One jump with an amplitude of
    // 40 gives 40 and -40 at t = 0.25, and both are back near 0 at t = 1.
    const float sinz2 = sinf(kTiledGridPi * (t * jumps_ * 2 + 1)) * amplitude_ * amplitudeRate_;
    for (int i = 0; i < gridSize_.x; ++i) {
        for (int j = 0; j < gridSize_.y; ++j) {
            ccQuad3 q = originalTile(ccg(i, j));
            // The parity of i + j forms a checkerboard, so tiles sharing an edge move in opposite
            // directions.
            const float dz = ((i + j) % 2 == 0) ? sinz : sinz2;
            q.bl.z += dz;
            q.br.z += dz;
            q.tl.z += dz;
            q.tr.z += dz;
            setTile(ccg(i, j), q);
        }
    }
}

NSObject* CCJumpTiles3D::copyWithZone(void*) const {
    return NSMakeSameClass(this,
                           [&](CCJumpTiles3D* c) { return c->initWithJumps(jumps_, amplitude_, gridSize_, duration_); });
}

// --- split rows and columns -----------------------------------------------------------------------

CCSplitRows* CCSplitRows::actionWithRows(int rows, float duration) {
    return NSMakeAutoreleased<CCSplitRows>([&](CCSplitRows* a) { return a->initWithRows(rows, duration); });
}

bool CCSplitRows::initWithRows(int rows, float duration) {
    rows_ = rows;
    // One column as wide as the grid, so a row is a single tile and update() needs only j.
    return initWithSize(ccg(1, rows), duration);
}

void CCSplitRows::startWithTarget(NSObject* target) {
    CCTiledGrid3DAction::startWithTarget(target);
    // Read once per start; a window size that changes during the run is not picked up.
    winSize_ = CCDirector::sharedDirector()->winSizeInPixels();
}

void CCSplitRows::update(float t) {
    for (int j = 0; j < rows_; ++j) {
        ccQuad3 q = originalTile(ccg(0, j));
        // Even rows go left, odd rows right. At a width of 480 and t = 0.5, row 0 is at -240 and
        // row 1 at +240; at t = 1 each has moved a full window width.
        const float direction = (j % 2 == 0) ? -1.0f : 1.0f;
        const float dx = direction * winSize_.width * t;
        q.bl.x += dx;
        q.br.x += dx;
        q.tl.x += dx;
        q.tr.x += dx;
        setTile(ccg(0, j), q);
    }
}

NSObject* CCSplitRows::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCSplitRows* c) { return c->initWithRows(rows_, duration_); });
}

CCSplitCols* CCSplitCols::actionWithCols(int cols, float duration) {
    return NSMakeAutoreleased<CCSplitCols>([&](CCSplitCols* a) { return a->initWithCols(cols, duration); });
}

bool CCSplitCols::initWithCols(int cols, float duration) {
    cols_ = cols;
    return initWithSize(ccg(cols, 1), duration);
}

void CCSplitCols::startWithTarget(NSObject* target) {
    CCTiledGrid3DAction::startWithTarget(target);
    winSize_ = CCDirector::sharedDirector()->winSizeInPixels();
}

void CCSplitCols::update(float t) {
    for (int i = 0; i < cols_; ++i) {
        ccQuad3 q = originalTile(ccg(i, 0));
        // Even columns go down, odd ones up: a height of 320 at t = 0.25 moves column 0 by -80 and
        // column 1 by +80.
        const float direction = (i % 2 == 0) ? -1.0f : 1.0f;
        const float dy = direction * winSize_.height * t;
        q.bl.y += dy;
        q.br.y += dy;
        q.tl.y += dy;
        q.tr.y += dy;
        setTile(ccg(i, 0), q);
    }
}

NSObject* CCSplitCols::copyWithZone(void*) const {
    return NSMakeSameClass(this, [&](CCSplitCols* c) { return c->initWithCols(cols_, duration_); });
}
