#pragma once
// A grid of separate tiles: four vertices per cell (bottom-left,
// bottom-right, top-left, top-right), so each tile can move on its own. Tile
// (x, y) is element x * gy + y.
#include <vector>

#include "CCGridBase.h"

class CCTiledGrid3D : public CCGridBase {
    NS_CLASS(CCTiledGrid3D, CCGridBase)

    static CCTiledGrid3D* gridWithSize(ccGridSize gridSize);
    static CCTiledGrid3D* gridWithSize(ccGridSize gridSize, CCTexture2D* texture, bool flipped);

    ccQuad3 tile(ccGridSize pos) const { return vertices_[index(pos)]; }
    ccQuad3 originalTile(ccGridSize pos) const { return originalVertices_[index(pos)]; }
    void setTile(ccGridSize pos, const ccQuad3& coords) { vertices_[index(pos)] = coords; }

    void blit() override;
    void reuse() override;
    void calculateVertexPoints() override;

    const std::vector<ccQuad3>& tiles() const { return vertices_; }
    const std::vector<ccTex2F>& texCoordinates() const { return texCoordinates_; }
    const std::vector<GLushort>& indices() const { return indices_; }

private:
    size_t index(ccGridSize pos) const { return size_t(pos.x) * gridSize_.y + pos.y; }

    std::vector<ccTex2F> texCoordinates_;
    std::vector<ccQuad3> vertices_;
    std::vector<ccQuad3> originalVertices_;
    std::vector<GLushort> indices_;
};
