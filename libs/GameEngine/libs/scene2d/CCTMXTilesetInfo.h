#pragma once
// One tileset of a TMX map: the image cut into equal tiles (with a margin
// round the image and spacing between tiles) and the first GID it serves.
#include <cstdint>
#include <string>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSObject.h"

class CCTMXTilesetInfo : public NSObject {
    NS_CLASS(CCTMXTilesetInfo, NSObject)

    // The tile's rectangle in pixels of the image. An image narrower than
    // one tile still counts one tile per row, so no division by zero.
    CGRect rectForGID(uint32_t gid) const;
    // Tiles in the image (0 before the image size is known or when no tile fits).
    uint32_t tileCount() const;

    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    uint32_t firstGid() const { return firstGid_; }
    void setFirstGid(uint32_t gid) { firstGid_ = gid; }
    CGSize tileSize() const { return tileSize_; }
    void setTileSize(CGSize size) { tileSize_ = size; }
    uint32_t spacing() const { return spacing_; }
    void setSpacing(uint32_t spacing) { spacing_ = spacing; }
    uint32_t margin() const { return margin_; }
    void setMargin(uint32_t margin) { margin_ = margin; }
    // The image's path.
    const std::string& sourceImage() const { return sourceImage_; }
    void setSourceImage(const std::string& path) { sourceImage_ = path; }
    // Pixels; set by the layer from the loaded texture.
    CGSize imageSize() const { return imageSize_; }
    void setImageSize(CGSize size) { imageSize_ = size; }

private:
    int tilesPerRow() const;

    std::string name_;
    uint32_t firstGid_ = 0;
    CGSize tileSize_;
    uint32_t spacing_ = 0;
    uint32_t margin_ = 0;
    std::string sourceImage_;
    CGSize imageSize_;
};
