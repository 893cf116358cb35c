/*
 * Builds and draws a grid whose tiles share no vertices, so moving one leaves its neighbours in
 * place. calculateVertexPoints fills corners, texture coordinates and indices once; later tile
 * changes touch only the corners, so each tile carries its piece of the picture along. blit hands
 * the arrays to OpenGL as they stand.
 */
#include "CCTiledGrid3D.h"

#include "Foundation/NSException.h"

NS_IMPLEMENT_CLASS(CCTiledGrid3D, CCGridBase)

CCTiledGrid3D* CCTiledGrid3D::gridWithSize(ccGridSize gridSize) {
    return NSMakeAutoreleased<CCTiledGrid3D>([&](CCTiledGrid3D* g) { return g->initWithSize(gridSize); });
}

CCTiledGrid3D* CCTiledGrid3D::gridWithSize(ccGridSize gridSize, CCTexture2D* texture, bool flipped) {
    return NSMakeAutoreleased<CCTiledGrid3D>(
        [&](CCTiledGrid3D* g) { return g->initWithSize(gridSize, texture, flipped); });
}

void CCTiledGrid3D::calculateVertexPoints() {
    // 128 x 128 tiles need exactly 65536 vertices, numbered 0 to 65535, and still pass.
    const int gx = gridSize_.x, gy = gridSize_.y;
    // Four vertices a tile, addressed by 16-bit indices.
    if (gx < 1 || gy < 1 || size_t(gx) * size_t(gy) * 4 > 65536)
        NSException::raise("GridBase", "Grid size out of range");
    const size_t count = size_t(gx) * gy;
    vertices_.assign(count, ccQuad3{});
    texCoordinates_.assign(count * 4, ccTex2F{});
    indices_.assign(count * 6, 0);
    for (int x = 0; x < gx; ++x) {
        for (int y = 0; y < gy; ++y) {
            const size_t t = index(ccg(x, y));
            const float x1 = x * step_.x, x2 = x1 + step_.x;
            const float y1 = y * step_.y, y2 = y1 + step_.y;
            vertices_[t] = ccQuad3{{x1, y1, 0}, {x2, y1, 0}, {x1, y2, 0}, {x2, y2, 0}};
            texCoordinates_[4 * t + 0] = texCoordFor(x1, y1);
            texCoordinates_[4 * t + 1] = texCoordFor(x2, y1);
            texCoordinates_[4 * t + 2] = texCoordFor(x1, y2);
            texCoordinates_[4 * t + 3] = texCoordFor(x2, y2);
        }
    }
    for (size_t t = 0; t < count; ++t) {
        const GLushort v = GLushort(4 * t);
        GLushort* idx = &indices_[6 * t];
        // Two triangles share the diagonal between corners 1 and 2: tile 1 gets 4, 5, 6 and 5, 6,
        // 7.
        idx[0] = v;
        idx[1] = GLushort(v + 1);
        idx[2] = GLushort(v + 2);
        idx[3] = GLushort(v + 1);
        idx[4] = GLushort(v + 2);
        idx[5] = GLushort(v + 3);
    }
    originalVertices_ = vertices_;
}

void CCTiledGrid3D::blit() {
    // The grid has no colour for each vertex, so that array is off during the draw and put back on
    // afterwards.
    glDisableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices_.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texCoordinates_.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_SHORT, indices_.data());
    glEnableClientState(GL_COLOR_ARRAY);
}

void CCTiledGrid3D::reuse() {
    if (reuseGrid_ > 0) {
        // The moved corners become the new originals, so a following effect starts from the shape
        // the last one left. Each reuse asked for is spent once.
        originalVertices_ = vertices_;
        --reuseGrid_;
    }
}
