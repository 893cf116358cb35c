#include "CCTMXTilesetInfo.h"

#include <cmath>

NS_IMPLEMENT_CLASS(CCTMXTilesetInfo, NSObject)

namespace {
// More tiles across than any texture can hold; keeps the counts in range.
constexpr float kMaxTilesAcross = 65536;

// Whole tiles along one side of the image: 0 when none fits (or a size is
// not a number), at most kMaxTilesAcross.
uint32_t tilesFitting(float image, float tile, float margin, float spacing) {
    const float n = (image - margin * 2 + spacing) / (tile + spacing);
    if (!(n >= 1)) return 0;
    return n < kMaxTilesAcross ? static_cast<uint32_t>(n) : static_cast<uint32_t>(kMaxTilesAcross);
}
}  // namespace

int CCTMXTilesetInfo::tilesPerRow() const {
    const uint32_t perRow =
        tilesFitting(imageSize_.width, tileSize_.width, static_cast<float>(margin_), static_cast<float>(spacing_));
    return perRow ? static_cast<int>(perRow) : 1;
}

CGRect CCTMXTilesetInfo::rectForGID(uint32_t gid) const {
    const uint32_t g = gid - firstGid_;
    const auto perRow = static_cast<uint32_t>(tilesPerRow());
    CGRect rect;
    rect.size = tileSize_;
    rect.origin.x = static_cast<float>(g % perRow) * (tileSize_.width + static_cast<float>(spacing_)) +
                    static_cast<float>(margin_);
    rect.origin.y = static_cast<float>(g / perRow) * (tileSize_.height + static_cast<float>(spacing_)) +
                    static_cast<float>(margin_);
    return rect;
}

uint32_t CCTMXTilesetInfo::tileCount() const {
    const float margin = static_cast<float>(margin_), spacing = static_cast<float>(spacing_);
    return tilesFitting(imageSize_.width, tileSize_.width, margin, spacing) *
           tilesFitting(imageSize_.height, tileSize_.height, margin, spacing);
}
