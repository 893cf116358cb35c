// Drawing a 100 × 100 orthogonal tile map (16-pixel tiles, every cell filled)
// scrolled every frame, against the raw GL baseline: the same 10,000 quads
// from one vertex buffer, moved by a translation and drawn with one indexed
// call. Each frame clears, draws and waits for the GPU (glFinish), so both
// sides pay for the pixels; the ratio of the two is what the map's node
// machinery costs on top.
//
//   ./build/rel/bench/bench_tilemap
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CCTMXTiledMap.h"
#include "CCTextureCache.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/Ref.h"
#include "GLTestContext.h"
#include "ImageFixtures.h"
#include "TMXFixtures.h"

namespace {

constexpr int kCells = 100, kTile = 16, kWidth = 480, kHeight = 320;

bool makeContext() {
    static GLTestContext* context = new GLTestContext(kWidth, kHeight);
    return context->ok();
}

// A folder holding the map and its 64 × 64 sheet of sixteen tiles.
class MapFiles {
public:
    MapFiles() {
        dir_ = (std::filesystem::temp_directory_path() / "bench-tilemap").string();
        std::filesystem::create_directories(dir_);
        std::vector<uint8_t> rgba;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                rgba.insert(rgba.end(), {uint8_t(x * 4), uint8_t(y * 4), uint8_t((x + y) * 2), 255});
        fixtures::writeFile(dir_ + "/sheet.png", fixtures::encodeRGBAPNG(64, 64, rgba));
        std::vector<uint32_t> gids;
        for (int i = 0; i < kCells * kCells; ++i) gids.push_back(uint32_t(i * 7 % 16 + 1));
        const std::string tmx =
            "<?xml version=\"1.0\"?>\n<map orientation=\"orthogonal\" width=\"100\" height=\"100\" tilewidth=\"16\" "
            "tileheight=\"16\">\n <tileset firstgid=\"1\" name=\"s\" tilewidth=\"16\" tileheight=\"16\">"
            "<image source=\"sheet.png\"/></tileset>\n <layer name=\"ground\" width=\"100\" height=\"100\">"
            "<data encoding=\"base64\">" + fixtures::base64Encode(fixtures::gidBytes(gids)) + "</data></layer>\n</map>\n";
        fixtures::writeFile(dir_ + "/map.tmx", std::vector<uint8_t>(tmx.begin(), tmx.end()));
    }
    ~MapFiles() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string map() const { return dir_ + "/map.tmx"; }

private:
    std::string dir_;
};

// The scroll of frame i: across and back over the map.
CGPoint scrollAt(int64_t i) {
    const float t = float(i % 600) / 600;
    return CGPointMake(-t * (kCells * kTile - kWidth), -t * (kCells * kTile - kHeight));
}

// The map of the files, every cell a quad; nullptr (the run skipped) without.
Ref<CCTMXTiledMap> loadMap(benchmark::State& state, const MapFiles& files) {
    if (!makeContext()) {
        state.SkipWithError("no headless GL ES 1.1 context");
        return nullptr;
    }
    Ref<CCTMXTiledMap> map = CCTMXTiledMap::tiledMapWithTMXFile(files.map());
    if (!map || map->layerNamed("ground")->textureAtlas()->totalQuads() != kCells * kCells) {
        state.SkipWithError("the map did not load");
        return nullptr;
    }
    return map;
}

void BM_TileMapScrolled(benchmark::State& state) {
    NSAutoreleasePool pool;
    MapFiles files;
    Ref<CCTMXTiledMap> map = loadMap(state, files);
    if (!map) return;
    glSetUpFrame2D(kWidth, kHeight);
    int64_t frame = 0;
    for (auto _ : state) {
        map->setPosition(scrollAt(frame++));
        glClear(GL_COLOR_BUFFER_BIT);
        map->visit();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kCells * kCells);
    map = nullptr;
    CCTextureCache::purgeSharedTextureCache();
}

void BM_RawQuadsScrolled(benchmark::State& state) {
    NSAutoreleasePool pool;
    MapFiles files;
    // The very quads and texture the map draws.
    Ref<CCTMXTiledMap> map = loadMap(state, files);
    if (!map) return;
    CCTextureAtlas* atlas = map->layerNamed("ground")->textureAtlas();
    const GLsizei quads = GLsizei(atlas->totalQuads());
    std::vector<GLushort> indices;
    std::vector<ccV3F_C4B_T2F_Quad> all(atlas->quads(), atlas->quads() + quads);
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(all[0]) * all.size()), all.data(), GL_STATIC_DRAW);
    // 10,000 quads need more than 16-bit indices: two runs, as the atlas does.
    const GLsizei run = 8192;
    for (GLushort q = 0; q < run; ++q)
        indices.insert(indices.end(), {GLushort(q * 4), GLushort(q * 4 + 1), GLushort(q * 4 + 2), GLushort(q * 4 + 3),
                                       GLushort(q * 4 + 2), GLushort(q * 4 + 1)});
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLushort)), indices.data(), GL_STATIC_DRAW);

    glSetUpFrame2D(kWidth, kHeight);
    glBindTexture(GL_TEXTURE_2D, atlas->texture()->name());
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const GLsizei stride = sizeof(ccV3F_C4B_T2F);
    int64_t frame = 0;
    for (auto _ : state) {
        const CGPoint p = scrollAt(frame++);
        glClear(GL_COLOR_BUFFER_BIT);
        glPushMatrix();
        glTranslatef(p.x, p.y, 0);
        for (GLsizei start = 0; start < quads; start += run) {
            const GLsizei n = quads - start < run ? quads - start : run;
            const size_t base = sizeof(all[0]) * size_t(start);
            glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const GLvoid*>(base));
            glColorPointer(4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const GLvoid*>(base + offsetof(ccV3F_C4B_T2F, colors)));
            glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const GLvoid*>(base + offsetof(ccV3F_C4B_T2F, texCoords)));
            glDrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glPopMatrix();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * quads);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    map = nullptr;
    CCTextureCache::purgeSharedTextureCache();
}

}  // namespace

BENCHMARK(BM_TileMapScrolled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawQuadsScrolled)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
