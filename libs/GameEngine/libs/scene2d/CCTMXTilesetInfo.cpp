#include "CCTMXTilesetInfo.h"

#include <cmath>

NS_IMPLEMENT_CLASS(CCTMXTilesetInfo, NSObject)

namespace {
// More tiles across than any texture can hold; keeps the counts in range.
constexpr float kMaxTilesAcross = 65536;
}  // namespace

int CCTMXTilesetInfo::tilesPerRow() const {
    const float perRow = (imageSize_.width - static_cast<float>(margin_) * 2 + static_cast<float>(spacing_)) /
                         (tileSize_.width + static_cast<float>(spacing_));
    if (!(perRow >= 1)) return 1;
    return perRow < kMaxTilesAcross ? static_cast<int>(perRow) : static_cast<int>(kMaxTilesAcross);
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
    auto fit = [](float image, float tile, float margin, float spacing) {
        const float n = (image - margin * 2 + spacing) / (tile + spacing);
        if (!(n >= 1)) return 0u;
        return n < kMaxTilesAcross ? static_cast<uint32_t>(n) : static_cast<uint32_t>(kMaxTilesAcross);
    };
    const uint32_t across = fit(imageSize_.width, tileSize_.width, float(margin_), float(spacing_));
    const uint32_t down = fit(imageSize_.height, tileSize_.height, float(margin_), float(spacing_));
    return across * down;
}
