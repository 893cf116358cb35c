#pragma once
// One tile layer of a TMX map as read: its size in cells, its GIDs (row by
// row from the top, index x + y × width; 0 is an empty cell), visibility,
// opacity, offset in cells and properties.
#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/CGGeometry.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class CCTMXLayerInfo : public NSObject {
    NS_CLASS(CCTMXLayerInfo, NSObject)

    bool init() override;

    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    CGSize layerSize() const { return layerSize_; }
    void setLayerSize(CGSize size) { layerSize_ = size; }
    // Whether the layer's data was read in full (width × height GIDs).
    bool hasTiles() const { return hasTiles_; }
    const std::vector<uint32_t>& tiles() const { return tiles_; }
    void setTiles(std::vector<uint32_t> tiles) {
        tiles_ = std::move(tiles);
        hasTiles_ = true;
    }
    // Hands the GIDs to the layer node that shows them; the record keeps none.
    std::vector<uint32_t> takeTiles() {
        hasTiles_ = false;
        return std::move(tiles_);
    }
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }
    uint8_t opacity() const { return opacity_; }
    void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    uint32_t minGID() const { return minGID_; }
    void setMinGID(uint32_t gid) { minGID_ = gid; }
    uint32_t maxGID() const { return maxGID_; }
    void setMaxGID(uint32_t gid) { maxGID_ = gid; }
    NSMutableDictionary* properties() const { return properties_.get(); }
    // In cells.
    CGPoint offset() const { return offset_; }
    void setOffset(CGPoint offset) { offset_ = offset; }

private:
    std::string name_;
    CGSize layerSize_;
    std::vector<uint32_t> tiles_;
    bool hasTiles_ = false;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    uint32_t minGID_ = 100000;
    uint32_t maxGID_ = 0;
    Ref<NSMutableDictionary> properties_;
    CGPoint offset_;
};
