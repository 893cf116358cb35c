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
        indices_ = static_cast<GLushort*>(std::calloc(size_t(capacity) * 6, sizeof(GLushort)));
        if (!quads_ || !indices_) {
            std::free(quads_);
            std::free(indices_);
            quads_ = nullptr;
            indices_ = nullptr;
            return false;
        }
    }

    glGenBuffers(2, buffersVBO_);
    dirty_ = true;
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

void CCTextureAtlas::initIndices() {
    for (unsigned i = 0; i < capacity_; ++i) {
        const GLushort base = static_cast<GLushort>(i * 4);
        GLushort* idx = indices_ + size_t(i) * 6;
        idx[0] = base;
        idx[1] = static_cast<GLushort>(base + 1);
        idx[2] = static_cast<GLushort>(base + 2);
        idx[3] = static_cast<GLushort>(base + 3);
        idx[4] = static_cast<GLushort>(base + 2);
        idx[5] = static_cast<GLushort>(base + 1);
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(ccV3F_C4B_T2F_Quad) * capacity_), quads_,
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO_[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(GLushort) * 6 * capacity_), indices_,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void CCTextureAtlas::updateQuad(const ccV3F_C4B_T2F_Quad* quad, unsigned index) {
    NSAssert(index < capacity_, "updateQuadWithTexture: Invalid index");
    if (index + 1 > totalQuads_) totalQuads_ = index + 1;
    quads_[index] = *quad;
    dirty_ = true;
}

void CCTextureAtlas::insertQuad(const ccV3F_C4B_T2F_Quad* quad, unsigned index) {
    NSAssert(index < capacity_, "insertQuadWithTexture: Invalid index");
    // Beyond the last quad the move below would run backwards over memory.
    NSAssert(index <= totalQuads_, "insertQuadWithTexture: Invalid index");
    NSAssert(totalQuads_ + 1 <= capacity_, "invalid totalQuads");
    ++totalQuads_;
    const unsigned remaining = totalQuads_ - 1 - index;
    if (remaining > 0) std::memmove(&quads_[index + 1], &quads_[index], sizeof(quads_[0]) * remaining);
    quads_[index] = *quad;
    dirty_ = true;
}

void CCTextureAtlas::insertQuadFromIndex(unsigned oldIndex, unsigned newIndex) {
    NSAssert(newIndex < totalQuads_, "insertQuadFromIndex:atIndex: Invalid index");
    NSAssert(oldIndex < totalQuads_, "insertQuadFromIndex:atIndex: Invalid index");
    if (oldIndex == newIndex) return;

    const ccV3F_C4B_T2F_Quad taken = quads_[oldIndex];
    if (oldIndex > newIndex)
        std::memmove(&quads_[newIndex + 1], &quads_[newIndex], sizeof(quads_[0]) * (oldIndex - newIndex));
    else
        std::memmove(&quads_[oldIndex], &quads_[oldIndex + 1], sizeof(quads_[0]) * (newIndex - oldIndex));
    quads_[newIndex] = taken;
    dirty_ = true;
}

void CCTextureAtlas::removeQuadAtIndex(unsigned index) {
    NSAssert(index < totalQuads_, "removeQuadAtIndex: Invalid index");
    const unsigned remaining = totalQuads_ - 1 - index;
    if (remaining > 0) std::memmove(&quads_[index], &quads_[index + 1], sizeof(quads_[0]) * remaining);
    --totalQuads_;
    dirty_ = true;
}

bool CCTextureAtlas::resizeCapacity(unsigned newCapacity) {
    if (newCapacity == capacity_) return true;

    totalQuads_ = totalQuads_ < newCapacity ? totalQuads_ : newCapacity;
    capacity_ = newCapacity;

    ccV3F_C4B_T2F_Quad* quads = nullptr;
    GLushort* indices = nullptr;
    bool ok = true;
    if (newCapacity == 0) {
        // realloc with size 0 may free and answer null, or not; say it plainly.
        std::free(quads_);
        std::free(indices_);
    } else {
        quads = static_cast<ccV3F_C4B_T2F_Quad*>(std::realloc(quads_, sizeof(quads_[0]) * newCapacity));
        if (quads) quads_ = quads;
        indices = static_cast<GLushort*>(std::realloc(indices_, sizeof(GLushort) * 6 * newCapacity));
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

    quads_ = quads;
    indices_ = indices;
    initIndices();
    dirty_ = true;
    return true;
}

void CCTextureAtlas::setQuads(ccV3F_C4B_T2F_Quad* quads) {
    if (quads != quads_) std::free(quads_);
    quads_ = quads;
    dirty_ = true;
}

void CCTextureAtlas::drawNumberOfQuads(unsigned n, unsigned start) {
    // Never past the block (or the buffers made for it).
    if (start >= capacity_) n = 0;
    else if (n > capacity_ - start) n = capacity_ - start;

    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->name() : 0);
    glBindBuffer(GL_ARRAY_BUFFER, buffersVBO_[0]);
    if (dirty_) {
        if (n > 0)
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(sizeof(quads_[0]) * start),
                            static_cast<GLsizeiptr>(sizeof(quads_[0]) * n), &quads_[start]);
        dirty_ = false;
    }

    const GLsizei stride = sizeof(ccV3F_C4B_T2F);
    glVertexPointer(3, GL_FLOAT, stride, reinterpret_cast<const GLvoid*>(offsetof(ccV3F_C4B_T2F, vertices)));
    glColorPointer(4, GL_UNSIGNED_BYTE, stride, reinterpret_cast<const GLvoid*>(offsetof(ccV3F_C4B_T2F, colors)));
    glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const GLvoid*>(offsetof(ccV3F_C4B_T2F, texCoords)));

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffersVBO_[1]);
    if (n > 0)
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const GLvoid*>(sizeof(GLushort) * 6 * start));

    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}
