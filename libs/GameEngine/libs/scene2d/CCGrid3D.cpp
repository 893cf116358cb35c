/*
 * Builds a textured mesh of gx by gy cells and draws it with one indexed call.
 * calculateVertexPoints() lays out corners, texture coordinates and triangles together;
 * setVertex() then moves only the vertices, while originalVertices_ keeps the earlier positions
 * until reuse() or a new calculation replaces them.
 */
#include "CCGrid3D.h"

#include "Foundation/NSException.h"

NS_IMPLEMENT_CLASS(CCGrid3D, CCGridBase)

CCGrid3D* CCGrid3D::gridWithSize(ccGridSize gridSize) {
    return NSMakeAutoreleased<CCGrid3D>([&](CCGrid3D* g) { return g->initWithSize(gridSize); });
}

CCGrid3D* CCGrid3D::gridWithSize(ccGridSize gridSize, CCTexture2D* texture, bool flipped) {
    return NSMakeAutoreleased<CCGrid3D>([&](CCGrid3D* g) { return g->initWithSize(gridSize, texture, flipped); });
}

void CCGrid3D::calculateVertexPoints() {
    const int gx = gridSize_.x, gy = gridSize_.y;
    // 16-bit indices address at most 65536 vertices.
    if (gx < 1 || gy < 1 || size_t(gx + 1) * size_t(gy + 1) > 65536)
        NSException::raise("GridBase", "Grid size out of range");
    const size_t count = size_t(gx + 1) * (gy + 1);
    vertices_.assign(count, ccVertex3F{});
    texCoordinates_.assign(count, ccTex2F{});
    indices_.assign(size_t(gx) * gy * 6, 0);
    for (int i = 0; i <= gx; ++i) {
        for (int j = 0; j <= gy; ++j) {
            const float x = i * step_.x, y = j * step_.y;
            const size_t k = index(ccg(i, j));
            vertices_[k] = ccVertex3F{x, y, 0};
            texCoordinates_[k] = texCoordFor(x, y);
        }
    }
    for (int x = 0; x < gx; ++x) {
        for (int y = 0; y < gy; ++y) {
            // The corners a, b, c, d go round the cell, which is split along b-d into two
            // triangles. For gx 2, gy 3 and cell (1, 2) they are 6, 10, 11 and 7, written from
            // element 6 * (2 * 2 + 1) = 30.
            const GLushort a = GLushort(x * (gy + 1) + y);
            const GLushort b = GLushort((x + 1) * (gy + 1) + y);
            const GLushort c = GLushort((x + 1) * (gy + 1) + y + 1);
            const GLushort d = GLushort(x * (gy + 1) + y + 1);
            GLushort* idx = &indices_[6 * (size_t(y) * gx + x)];
            idx[0] = a;
            idx[1] = b;
            idx[2] = d;
            idx[3] = b;
            idx[4] = c;
            idx[5] = d;
        }
    }
    originalVertices_ = vertices_;
}

void CCGrid3D::blit() {
    glDisableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices_.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texCoordinates_.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_SHORT, indices_.data());
    glEnableClientState(GL_COLOR_ARRAY);
}

void CCGrid3D::reuse() {
    if (reuseGrid_ > 0) {
        originalVertices_ = vertices_;
        --reuseGrid_;
    }
}
