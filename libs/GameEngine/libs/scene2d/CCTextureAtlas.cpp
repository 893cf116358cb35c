/*
 * Keeps an array of textured quads in memory, mirrors it in a GL vertex buffer and draws runs of
 * it with one texture. The editing methods change only the array and note which slots changed;
 * nothing reaches GL until drawNumberOfQuads, which uploads both buffers whole when they are stale
 * and otherwise just the changed range. The indices follow a fixed pattern, so they are rebuilt
 * only when the number of indexed quads changes or a resize fails. An init method must succeed
 * before drawing, and inserting never grows the array: resizeCapacity has to make room first.
 */
#include "CCTextureAtlas.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CCTextureCache.h"
#include "Foundation/NSException.h"
#include "Foundation/NSStringFormat.h"

NS_IMPLEMENT_CLASS(CCTextureAtlas, NSObject)

CCTextureAtlas* CCTextureAtlas::textureAtlasWithFile(const std::string& file, unsigned capacity) {
    return NSMakeAutoreleased<CCTextureAtlas>([&](CCTextureAtlas* a) { return a->initWithFile(file, capacity); });
}

CCTextureAtlas* CCTextureAtlas::textureAtlasWithTexture(CCTexture2D* texture, unsigned capacity) {
    return NSMakeAutoreleased<CCTextureAtlas>(
        [&](CCTextureAtlas* a) { return a->initWithTexture(texture, capacity); });
}

bool CCTextureAtlas::initWithFile(const std::string& file, unsigned capacity) {
    // The texture comes from the shared cache, so atlases made from the same file can share it.
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(file);
    if (!texture) return false;
    return initWithTexture(texture, capacity);
}

bool CCTextureAtlas::initWithTexture(CCTexture2D* texture, unsigned capacity) {
    capacity_ = capacity;
    totalQuads_ = 0;
    texture_ = texture;
    NSAssert(quads_ == nullptr && indices_ == nullptr, "CCTextureAtlas re-initialization is not allowed");

    // A capacity of 0 allocates nothing and is not a failure.
    if (capacity > 0) {
        quads_ = static_cast<ccV3F_C4B_T2F_Quad*>(std::calloc(capacity, sizeof(ccV3F_C4B_T2F_Quad)));
        indices_ = static_cast<GLushort*>(std::calloc(size_t(indexedQuads()) * 6, sizeof(GLushort)));
        if (!quads_ || !indices_) {
            // Either allocation may have succeeded; free ignores null, so both can be passed.
            // Clearing the pointers keeps the destructor from freeing the blocks again.
            std::free(quads_);
            std::free(indices_);
            quads_ = nullptr;
            indices_ = nullptr;
            return false;
        }
    }

    // Only the names are made here. The buffers get their storage in uploadBuffers, at the first
    // draw.
    glGenBuffers(2, buffersVBO_);
    initIndices();
    return true;
}

CCTextureAtlas::~CCTextureAtlas() {
    std::free(quads_);
    std::free(indices_);
    if (buffersVBO_[0] || buffersVBO_[1]) glDeleteBuffers(2, buffersVBO_);
}

std::string CCTextureAtlas::description() const {
    return NSFormat("<%s = %08X | totalQuads =  %i>", className(), reinterpret_cast<uintptr_t>(this), totalQuads_);
}

// Writes six indices per quad: two triangles that share the edge between its second and third
// vertices. Quad 2 has base 8 and gets 8, 9, 10 and 11, 10, 9. The indices are 16 bits wide, so
// the base fits up to quad 16383, whose last vertex is 65535.
void CCTextureAtlas::initIndices() {
    const unsigned indexed = indexedQuads();
    for (unsigned i = 0; i < indexed; ++i) {
        const GLushort base = static_cast<GLushort>(i * 4);
        GLushort* idx = indices_ + size_t(i) * 6;
        idx[0] = base;
        idx[1] = static_cast<GLushort>(base + 1);
        idx[2] = static_cast<GLushort>(base + 2);
        idx[3] = static_cast<GLushort>(base + 3);
        idx[4] = static_cast<GLushort>(base + 2);
        idx[5] = static_cast<GLushort>(base + 1);
    }
    // Both buffers are made anew at the next draw: an atlas that grows many
    // times while it is filled pays for one upload, not one per growth.
    buffersStale_ = true;
}

// Allocates the vertex buffer for the full capacity, not just the quads in use, so later partial
// uploads fit anywhere in it. That upload covers every pending change, which is why the dirty
// range is cleared too. The array buffer stays bound on return; the element buffer does not.
void CCTextureAtlas::uploadBuffers() {
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(ccV3F_C4B_T2F_Quad) * capacity_), quads_,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO_[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(GLushort) * 6 * indexedQuads()), indices_,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    buffersStale_ = false;
    clearDirty();
}

void CCTextureAtlas::updateQuad(const ccV3F_C4B_T2F_Quad* quad, unsigned index) { quadForUpdate(index) = *quad; }

// Opens a gap at index by shifting the later quads up one slot; index equal to the count appends.
// With 5 quads and index 2, the count becomes 6, three quads move from 2..4 to 3..5, and slots 2
// up to but not including 6 are marked dirty.
void CCTextureAtlas::insertQuad(const ccV3F_C4B_T2F_Quad* quad, unsigned index) {
    NSAssert(index < capacity_, "insertQuadWithTexture: Invalid index");
    // Beyond the last quad the move below would run backwards over memory.
    NSAssert(index <= totalQuads_, "insertQuadWithTexture: Invalid index");
    NSAssert(totalQuads_ + 1 <= capacity_, "invalid totalQuads");
    ++totalQuads_;
    const unsigned remaining = totalQuads_ - 1 - index;
    if (remaining > 0) std::memmove(&quads_[index + 1], &quads_[index], sizeof(quads_[0]) * remaining);
    quads_[index] = *quad;
    markDirty(index, totalQuads_);
}

// Moves one quad to another position and shifts those between by one slot, leaving the count
// unchanged. Going from 4 to 1, quads 1..3 move up to 2..4; going from 1 to 4, quads 2..4 move
// down to 1..3. Either way slots 1 to 4 are marked dirty.
void CCTextureAtlas::insertQuadFromIndex(unsigned oldIndex, unsigned newIndex) {
    NSAssert(newIndex < totalQuads_, "insertQuadFromIndex:atIndex: Invalid index");
    NSAssert(oldIndex < totalQuads_, "insertQuadFromIndex:atIndex: Invalid index");
    if (oldIndex == newIndex) return;

    // Copied first because the shift overwrites its slot.
    const ccV3F_C4B_T2F_Quad taken = quads_[oldIndex];
    if (oldIndex > newIndex) {
        std::memmove(&quads_[newIndex + 1], &quads_[newIndex], sizeof(quads_[0]) * (oldIndex - newIndex));
        markDirty(newIndex, oldIndex + 1);
    } else {
        std::memmove(&quads_[oldIndex], &quads_[oldIndex + 1], sizeof(quads_[0]) * (newIndex - oldIndex));
        markDirty(oldIndex, newIndex + 1);
    }
    quads_[newIndex] = taken;
}

void CCTextureAtlas::removeQuadAtIndex(unsigned index) {
    NSAssert(index < totalQuads_, "removeQuadAtIndex: Invalid index");
    const unsigned remaining = totalQuads_ - 1 - index;
    if (remaining > 0) std::memmove(&quads_[index], &quads_[index + 1], sizeof(quads_[0]) * remaining);
    --totalQuads_;
    // Removing the last quad moves nothing, so there is nothing to upload; its old data merely
    // lies past the count. With 5 quads and index 1, slots 1 to 3 are marked.
    if (remaining > 0) markDirty(index, totalQuads_);
}

// Shrinking drops the quads past the new capacity. On failure the atlas ends up empty with
// capacity 0, and the old quads are lost.
bool CCTextureAtlas::resizeCapacity(unsigned newCapacity) {
    if (newCapacity == capacity_) return true;

    // Read before capacity_ changes, to tell below whether the index block needs rebuilding.
    const unsigned oldIndexed = indexedQuads();
    totalQuads_ = totalQuads_ < newCapacity ? totalQuads_ : newCapacity;
    capacity_ = newCapacity;

    bool ok = true;
    if (newCapacity == 0) {
        // realloc with size 0 may free and answer null, or not; say it plainly.
        std::free(quads_);
        std::free(indices_);
        quads_ = nullptr;
        indices_ = nullptr;
    } else {
        auto* quads = static_cast<ccV3F_C4B_T2F_Quad*>(std::realloc(quads_, sizeof(quads_[0]) * newCapacity));
        // Stored at once, since a successful realloc has already given up the old block. A failed
        // one leaves the old block valid, and the cleanup below frees it.
        if (quads) quads_ = quads;
        auto* indices = static_cast<GLushort*>(std::realloc(indices_, sizeof(GLushort) * 6 * indexedQuads()));
        if (indices) indices_ = indices;
        ok = quads && indices;
    }

    if (!ok) {
        std::free(quads_);
        std::free(indices_);
        quads_ = nullptr;
        indices_ = nullptr;
        totalQuads_ = capacity_ = 0;
        initIndices();
        return false;
    }

    // Past the limit the index block stays as it is.
    if (indexedQuads() != oldIndexed) initIndices();
    // Needed even when the indices are unchanged, because the vertex buffer must be reallocated to
    // the new capacity.
    buffersStale_ = true;
    return true;
}

// Takes ownership of the block, which must come from malloc or its relatives because it is later
// passed to free or realloc, and must hold at least capacity_ quads. Passing the current block
// just marks all of it for upload. The count of quads is left alone.
void CCTextureAtlas::setQuads(ccV3F_C4B_T2F_Quad* quads) {
    if (quads != quads_) std::free(quads_);
    quads_ = quads;
    markDirty(0, capacity_);
}

// Draws n quads from start on, limited by the capacity and not by the count in use. With capacity
// 10, start 8 and n 5, two quads are drawn. Testing start first keeps the unsigned subtraction
// from wrapping.
void CCTextureAtlas::drawNumberOfQuads(unsigned n, unsigned start) {
    // Never past the block (or the buffer made for it).
    if (start >= capacity_) n = 0;
    else if (n > capacity_ - start) n = capacity_ - start;

    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->name() : 0);
    // Done before the partial upload: a full upload clears the dirty range, so the same data is
    // not sent twice.
    if (buffersStale_) uploadBuffers();
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
    if (dirty()) {
        // Everything that changed, drawn now or not, so that a later draw of
        // other quads finds them current.
        const unsigned end = dirtyEnd_ < capacity_ ? dirtyEnd_ : capacity_;
        if (dirtyBegin_ < end)
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(sizeof(quads_[0]) * dirtyBegin_),
                            static_cast<GLsizeiptr>(sizeof(quads_[0]) * (end - dirtyBegin_)), &quads_[dirtyBegin_]);
        clearDirty();
    }

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO_[1]);
    const GLsizei stride = sizeof(ccV3F_C4B_T2F);
    // Each run's vertices start at its first quad, so the same indices serve every run.
    while (n > 0) {
        // A request for ten quads more than the per-draw limit takes two calls, one of the full
        // limit and one of 10.
        const unsigned run = n < kCCTextureAtlasQuadsPerDraw ? n : kCCTextureAtlasQuadsPerDraw;
        const size_t base = sizeof(quads_[0]) * start;
        // With an array buffer bound, these pointers are byte offsets into it. They are set again
        // for each run because base advances by whole quads while the indices restart at 0.
        glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const GLvoid*>(base + offsetof(ccV3F_C4B_T2F, vertices)));
        glColorPointer(4, GL_UNSIGNED_BYTE, stride,
                       reinterpret_cast<const GLvoid*>(base + offsetof(ccV3F_C4B_T2F, colors)));
        glTexCoordPointer(2, GL_FLOAT, stride,
                          reinterpret_cast<const GLvoid*>(base + offsetof(ccV3F_C4B_T2F, texCoords)));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run * 6), GL_UNSIGNED_SHORT, nullptr);
        start += run;
        n -= run;
    }

    // Unbound so that later code passing client memory pointers does not have them read as buffer
    // offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
