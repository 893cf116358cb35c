#pragma once
// A text label drawn from a character map: each character of the string picks
// one cell of the image (cell 0 shows `startCharMap`, the next cells the
// following character codes), so a score or the frame-rate counter is one
// texture and one draw call.
//
// The string is read byte by byte (UTF-8 bytes, as many as its UTF-16
// length), so only single-byte characters are meaningful.
#include <string>

#include "CCAtlasNode.h"

class CCLabelAtlas : public CCAtlasNode, public CCLabelProtocol {
    NS_CLASS(CCLabelAtlas, CCAtlasNode)

    // Autoreleased, or nullptr when the map cannot be loaded. Cell sizes in points.
    static CCLabelAtlas* labelWithString(const std::string& string, const std::string& charMapFile,
                                         unsigned itemWidth, unsigned itemHeight, unsigned char startCharMap);
    static CCLabelAtlas* labelAtlasWithString(const std::string& string, const std::string& charMapFile,
                                              unsigned itemWidth, unsigned itemHeight, unsigned char startCharMap);
    bool initWithString(const std::string& string, const std::string& charMapFile, unsigned itemWidth,
                        unsigned itemHeight, unsigned char startCharMap);

    // The director's frame-rate label: "00.0" on "fps_images.png" (16 × 24
    // cells from '.'), its texture made in RGBA4444. Autoreleased, or nullptr
    // when the bundle has no such image.
    static CCLabelAtlas* labelForFPS();

    // --- CCLabelProtocol ---
    // Grows the atlas when needed, rebuilds the quads, and sets the content
    // size to one cell per character.
    void setString(const std::string& string) override;
    std::string string() const override { return string_; }

    unsigned char mapStartChar() const { return mapStartChar_; }

    void updateAtlasValues() override;
    // Only the string's quads. A map narrower than one cell draws nothing.
    void draw() override;

private:
    std::string string_;
    unsigned char mapStartChar_ = 0;
};
