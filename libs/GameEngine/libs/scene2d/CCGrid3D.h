#pragma once
// A grid drawn as one continuous surface: one vertex per grid corner, shared
// by the cells around it. Vertex (i, j) is element i * (gy + 1) + j.
#include <vector>

#include "CCGridBase.h"

class CCGrid3D : public CCGridBase {
    NS_CLASS(CCGrid3D, CCGridBase)

    static CCGrid3D* gridWithSize(ccGridSize gridSize);
    static CCGrid3D* gridWithSize(ccGridSize gridSize, CCTexture2D* texture, bool flipped);

    ccVertex3F vertex(ccGridSize pos) const { return vertices_[index(pos)]; }
    ccVertex3F originalVertex(ccGridSize pos) const { return originalVertices_[index(pos)]; }
    void setVertex(ccGridSize pos, ccVertex3F vertex) { vertices_[index(pos)] = vertex; }

    void blit() override;
    // Adopts the current deformation as the undeformed state while reuses remain.
    void reuse() override;
    void calculateVertexPoints() override;

    const std::vector<ccVertex3F>& vertices() const { return vertices_; }
    const std::vector<ccVertex3F>& originalVertices() const { return originalVertices_; }
    const std::vector<ccTex2F>& texCoordinates() const { return texCoordinates_; }
    const std::vector<GLushort>& indices() const { return indices_; }

private:
    size_t index(ccGridSize pos) const { return size_t(pos.x) * (gridSize_.y + 1) + pos.y; }

    std::vector<ccTex2F> texCoordinates_;
    std::vector<ccVertex3F> vertices_;
    std::vector<ccVertex3F> originalVertices_;
    std::vector<GLushort> indices_;
};
