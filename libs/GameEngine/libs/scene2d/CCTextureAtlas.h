#pragma once
// Up to `capacity` textured quads sharing one texture, drawn a contiguous run
// at a time with one indexed draw call from GPU buffers (a vertex buffer of
// the quads, updated only when they changed and only over the drawn run, and
// a static index buffer).
//
// Quads are ccV3F_C4B_T2F_Quad (corners top-left, bottom-left, top-right,
// bottom-right); quad i is drawn as the triangles 4i, 4i+1, 4i+2 and 4i+3,
// 4i+2, 4i+1. The indices are 16-bit, so they address 16,384 quads: a larger
// atlas draws in runs of at most that many, each from its own vertex offset,
// and the index buffer holds only one run's worth.
//
// What changed since the last upload is kept as one range of slots; a draw
// uploads all of it (also the part outside the drawn run) and only then
// forgets it. After a change of capacity the next draw makes both buffers
// anew instead.
//
// A capacity of 0 is valid (an empty label's atlas): it holds and draws
// nothing until resized.
#include <string>

#include "CCTexture2D.h"
#include "Foundation/NSException.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"
#include "ccTypes.h"

// The quads one draw call (and the index buffer) can address.
constexpr unsigned kCCTextureAtlasQuadsPerDraw = 16384;

class CCTextureAtlas : public NSObject {
    NS_CLASS(CCTextureAtlas, NSObject)

    // Autoreleased, or nullptr.
    static CCTextureAtlas* textureAtlasWithFile(const std::string& file, unsigned capacity);
    static CCTextureAtlas* textureAtlasWithTexture(CCTexture2D* texture, unsigned capacity);

    // The texture from the shared texture cache; false when it has none.
    bool initWithFile(const std::string& file, unsigned capacity);
    // Zeroed quads, the index pattern, both GPU buffers. Asserts
    // "CCTextureAtlas re-initialization is not allowed" on a second call.
    bool initWithTexture(CCTexture2D* texture, unsigned capacity);
    ~CCTextureAtlas() override;
    // "<CCTextureAtlas = ADDRESS | totalQuads =  N>".
    std::string description() const override;

    // Copies the quad into slot `index` (asserts "updateQuadWithTexture:
    // Invalid index" unless index < capacity); totalQuads grows to index + 1
    // when it was smaller.
    void updateQuad(const ccV3F_C4B_T2F_Quad* quad, unsigned index);
    // The slot `index` for the caller to write in place, marked changed; the
    // same checks and count rule as updateQuad.
    ccV3F_C4B_T2F_Quad& quadForUpdate(unsigned index) {
        NSAssert(index < capacity_, "updateQuadWithTexture: Invalid index");
        if (index + 1 > totalQuads_) totalQuads_ = index + 1;
        markDirty(index, index + 1);
        return quads_[index];
    }
    // Moves slots index.. up one and puts the quad at index. Asserts
    // "insertQuadWithTexture: Invalid index" unless index < capacity and
    // index <= totalQuads, and "invalid totalQuads" when the atlas is full.
    void insertQuad(const ccV3F_C4B_T2F_Quad* quad, unsigned index);
    // Takes the quad at oldIndex out and puts it at newIndex, shifting those
    // between. Asserts "insertQuadFromIndex:atIndex: Invalid index" unless
    // both are below totalQuads.
    void insertQuadFromIndex(unsigned oldIndex, unsigned newIndex);
    // Asserts "removeQuadAtIndex: Invalid index" unless index < totalQuads.
    void removeQuadAtIndex(unsigned index);
    void removeAllQuads() { totalQuads_ = 0; }
    // The same capacity answers true at once. Otherwise totalQuads is cut to
    // the new capacity and both blocks and buffers are rebuilt; when memory
    // runs out the atlas is left empty with capacity 0 and false answered.
    bool resizeCapacity(unsigned newCapacity);

    // Draws quads [start, start + n), clipped to the capacity. The caller has
    // enabled the vertex, colour and texture-coordinate arrays and texturing.
    void drawNumberOfQuads(unsigned n, unsigned start);
    void drawNumberOfQuads(unsigned n) { drawNumberOfQuads(n, 0); }
    void drawQuads() { drawNumberOfQuads(totalQuads_, 0); }

    unsigned totalQuads() const { return totalQuads_; }
    unsigned capacity() const { return capacity_; }
    // The raw block of `capacity` quads.
    ccV3F_C4B_T2F_Quad* quads() const { return quads_; }
    // Takes over a malloc'd block of `capacity` quads (the old one is freed)
    // and marks the quads changed.
    void setQuads(ccV3F_C4B_T2F_Quad* quads);
    // Whether some quads changed since they were last uploaded.
    bool dirty() const { return dirtyBegin_ < dirtyEnd_; }
    CCTexture2D* texture() const { return texture_.get(); }
    void setTexture(CCTexture2D* texture) { texture_ = texture; }

private:
    void initIndices();
    // Both GPU buffers made from the blocks, at their current size.
    void uploadBuffers();
    void markDirty(unsigned begin, unsigned end) {
        if (begin < dirtyBegin_) dirtyBegin_ = begin;
        if (end > dirtyEnd_) dirtyEnd_ = end;
    }
    void clearDirty() {
        dirtyBegin_ = ~0u;
        dirtyEnd_ = 0;
    }
    // Slots covered by the index block and buffer.
    unsigned indexedQuads() const { return capacity_ < kCCTextureAtlasQuadsPerDraw ? capacity_ : kCCTextureAtlasQuadsPerDraw; }

    unsigned totalQuads_ = 0;
    unsigned capacity_ = 0;
    ccV3F_C4B_T2F_Quad* quads_ = nullptr;
    GLushort* indices_ = nullptr;
    Ref<CCTexture2D> texture_;
    GLuint buffersVBO_[2] = {0, 0};
    // The buffers must be made anew (created, or the capacity changed).
    bool buffersStale_ = true;
    // Slots [dirtyBegin_, dirtyEnd_) changed since the last upload.
    unsigned dirtyBegin_ = ~0u;
    unsigned dirtyEnd_ = 0;
};
