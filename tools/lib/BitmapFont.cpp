/*
 * Turns a list of character codes and a font file into one packed page image with metrics, and
 * writes them as a PNG and a ".fnt" text. generateBitmapFont() works in a fixed order: sort the
 * codes, render the glyphs, choose the page size by trial packing, pack again for the positions,
 * copy the pixels and collect the kerning. The glyph list and the character list grow in step, so
 * one index serves both. formatFnt() and writeBitmapFont() then only read the finished font.
 */
#include "BitmapFont.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

namespace birdtools {

namespace {

void setBitmapFontError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Signs are refused by hand because strtoul would accept them and wrap a negative number to a huge
// one. errno is cleared first since strtoul sets it on overflow but does not reset it on success.
bool parseCode(const std::string& text, uint32_t& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long value = std::strtoul(text.c_str(), &end, 0);
    if (errno != 0 || end == text.c_str() || *end != '\0' || value > 0x10FFFF) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Gives 1 for anything up to 1; 300 gives 512, and 256 stays 256.
int nextPowerOfTwo(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Sorting reorders the items, so each carries the index of its glyph. The sizes include the
// padding.
struct Item {
    size_t glyph;  // index into the glyph list
    int width, height;
};

// Rows of rectangles, tallest first, `spacing` apart. Returns the height used, or -1
// when a rectangle is wider than the page.
int packRows(const std::vector<Item>& items, int pageWidth, int spacing, std::vector<std::pair<int, int>>* places) {
    int x = 0, y = 0, rowHeight = 0;
    if (places) places->assign(items.size(), {0, 0});
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& item = items[i];
        if (item.width > pageWidth) return -1;
        // The x > 0 test keeps a rectangle as wide as the page from opening an empty row. With a
        // page of 32 and spacing 1, a width of 20 moves x to 21; a next width of 11 ends exactly
        // at 32 and stays, while 12 starts a new row.
        if (x > 0 && x + item.width > pageWidth) {
            y += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        if (places) (*places)[i] = {x, y};
        x += item.width + spacing;
        rowHeight = std::max(rowHeight, item.height);
    }
    // The last row needs no spacing below it. An empty list gives 0.
    return y + rowHeight;
}

// The ".fnt" reader splits lines at "=", so the face name must not hold one; nor a quote.
std::string safeFaceName(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (c == '=' || c == '"' || c == '\n' || c == '\r') c = ' ';
    return out;
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<uint32_t> printableAscii() {
    std::vector<uint32_t> codes;
    for (uint32_t c = 32; c <= 126; ++c) codes.push_back(c);
    return codes;
}

bool parseCodePoints(const std::string& text, std::vector<uint32_t>& out, std::string* error) {
    // Codes gather here first, so that a bad part late in the text leaves `out` as it was.
    std::vector<uint32_t> parsed;
    size_t start = 0;
    // The <= lets a trailing comma yield one last empty part, which parseCode() then refuses:
    // "65," is an error, and so is an empty text.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string part = trim(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // The search starts at the second character, so a leading minus is not taken for a range
        // and reaches parseCode(), which rejects it.
        size_t dash = part.find('-', 1);
        uint32_t first = 0, last = 0;
        bool ok = dash == std::string::npos ? parseCode(part, first) && parseCode(part, last)
                                            : parseCode(trim(part.substr(0, dash)), first) &&
                                                  parseCode(trim(part.substr(dash + 1)), last);
        if (!ok || first > last) {
            setBitmapFontError(error, "bad code point or range \"" + part + "\" in \"" + text + "\"");
            return false;
        }
        // parseCode() caps codes at 0x10FFFF, so c cannot wrap round and the loop ends.
        for (uint32_t c = first; c <= last; ++c) parsed.push_back(c);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    out.insert(out.end(), parsed.begin(), parsed.end());
    return true;
}

bool generateBitmapFont(const BitmapFontOptions& options, BitmapFont& out, std::string* error,
                        std::vector<uint32_t>* missing) {
    const BitmapFontPadding& pad = options.padding;
    if (pad.top < 0 || pad.right < 0 || pad.bottom < 0 || pad.left < 0 || options.spacing < 0) {
        setBitmapFontError(error, "padding and spacing must not be negative");
        return false;
    }
    if (options.maxPage < 1 || options.maxPage > kBitmapFontMaxPage) {
        setBitmapFontError(error, "the page limit must lie between 1 and " + std::to_string(kBitmapFontMaxPage));
        return false;
    }
    // Sorting makes codes.back() the largest for the limit check below, and puts the characters
    // and kerning pairs in the code order that BitmapFont promises.
    std::vector<uint32_t> codes = options.codes;
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    if (codes.empty()) {
        setBitmapFontError(error, "no characters asked for");
        return false;
    }
    if (codes.back() >= kBitmapFontMaxCode) {
        setBitmapFontError(error, "character code " + std::to_string(codes.back()) +
                                      " is beyond the engine's limit of " + std::to_string(kBitmapFontMaxCode - 1));
        return false;
    }

    std::unique_ptr<FontFace> face = FontFace::open(options.fontPath, error);
    if (!face || !face->setPixelSize(options.size, error)) return false;

    BitmapFont font;
    font.face = safeFaceName(face->familyName());
    font.size = options.size;
    font.bold = face->isBold();
    font.italic = face->isItalic();
    font.padding = pad;
    font.spacing = options.spacing;
    font.lineHeight = face->lineHeight();
    font.base = face->ascender();

    std::vector<Glyph> glyphs;
    std::vector<Item> items;
    for (uint32_t code : codes) {
        if (!face->hasCharacter(code)) {
            if (missing) missing->push_back(code);
            continue;
        }
        Glyph glyph;
        if (!face->render(code, options.style, glyph, error)) return false;
        BitmapFontChar ch;
        ch.id = code;
        ch.xAdvance = glyph.advance;
        // A glyph without pixels keeps its advance and a 0 by 0 rectangle, and takes no place on
        // the page.
        if (glyph.image.width > 0) {
            ch.width = glyph.image.width + pad.left + pad.right;
            ch.height = glyph.image.height + pad.top + pad.bottom;
            ch.xOffset = glyph.left - pad.left;
            // The padding is taken off again so that it does not shift the visible glyph. With a
            // base of 20, a glyph top of 15 and 2 pixels of top padding, the rectangle starts at 3
            // and the pixels at 5.
            ch.yOffset = font.base - glyph.top - pad.top;
            // The size before the push_back below is the index this character is about to get, in
            // both lists.
            items.push_back({font.chars.size(), ch.width, ch.height});
        }
        font.chars.push_back(ch);
        glyphs.push_back(std::move(glyph));
    }
    if (font.chars.empty()) {
        setBitmapFontError(error, "the font has none of the characters asked for");
        return false;
    }

    // Tallest first, then widest, then by code, so that the layout depends on nothing else.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.height != b.height ? a.height > b.height : a.width > b.width;
    });
    int bestWidth = 0, bestHeight = 0;
    long long bestArea = std::numeric_limits<long long>::max();
    // Each power-of-two width is packed on trial and its height rounded up. If 128 wide uses 70
    // rows, the page is 128 by 128; if 256 wide uses 33, it is 256 by 64. The areas are equal, so
    // the first, squarer page stays. With no items the result is 8 by 8.
    for (int width = 8; width <= options.maxPage; width *= 2) {
        int used = packRows(items, width, options.spacing, nullptr);
        if (used < 0) continue;
        int height = nextPowerOfTwo(std::max(used, 8));
        if (height > options.maxPage) continue;
        long long area = static_cast<long long>(width) * height;
        // Smallest area; of equal areas the squarer page.
        if (area < bestArea || (area == bestArea && std::max(width, height) < std::max(bestWidth, bestHeight))) {
            bestArea = area;
            bestWidth = width;
            bestHeight = height;
        }
    }
    if (bestWidth == 0) {
        setBitmapFontError(error, "the glyphs do not fit on one page of " + std::to_string(options.maxPage) + " by " +
                                      std::to_string(options.maxPage) + " pixels");
        return false;
    }

    std::vector<std::pair<int, int>> places;
    // The same items, width and spacing repeat the winning trial, so the result is known to fit
    // and is not checked again.
    packRows(items, bestWidth, options.spacing, &places);
    Rgb background = options.style.outline > 0 ? options.style.outlineColour : Rgb{255, 255, 255};
    // The page starts transparent but in the colour of the glyphs' edges, so texture filtering
    // along an edge does not blend in a foreign colour.
    font.page = RgbaImage(bestWidth, bestHeight, background, 0);
    for (size_t i = 0; i < items.size(); ++i) {
        BitmapFontChar& ch = font.chars[items[i].glyph];
        const RgbaImage& image = glyphs[items[i].glyph].image;
        ch.x = places[i].first;
        ch.y = places[i].second;
        for (int y = 0; y < image.height; ++y) {
            const uint8_t* src = image.at(0, y);
            // Rows are copied whole at 4 bytes a pixel, inside the padding, which keeps the
            // background.
            std::copy(src, src + static_cast<ptrdiff_t>(image.width) * 4, font.page.at(ch.x + pad.left, ch.y + pad.top + y));
        }
    }

    // Both orders of a pair are asked for, since kerning depends on which character comes first.
    // The work grows with the square of the count: 95 characters make 9025 lookups.
    for (const BitmapFontChar& first : font.chars)
        for (const BitmapFontChar& second : font.chars) {
            int amount = face->kerning(first.id, second.id);
            if (amount != 0) font.kernings.push_back({first.id, second.id, amount});
        }

    // `out` changes only on success, whereas `missing` may already have gained codes when a later
    // step fails.
    out = std::move(font);
    return true;
}

std::string formatFnt(const BitmapFont& font, const std::string& pageFile) {
    std::string text;
    char line[512];
    const BitmapFontPadding& p = font.padding;
    // The engine reads these lines by position (the padding is the tenth value), so
    // their order is fixed.
    std::snprintf(line, sizeof line,
                  "info face=\"%s\" size=%d bold=%d italic=%d charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
                  "padding=%d,%d,%d,%d spacing=%d,%d\n",
                  font.face.c_str(), font.size, font.bold ? 1 : 0, font.italic ? 1 : 0, p.top, p.right, p.bottom,
                  p.left, font.spacing, font.spacing);
    text += line;
    std::snprintf(line, sizeof line, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n",
                  font.lineHeight, font.base, font.page.width, font.page.height);
    text += line;
    text += "page id=0 file=\"" + pageFile + "\"\n";
    std::snprintf(line, sizeof line, "chars count=%zu\n", font.chars.size());
    text += line;
    for (const BitmapFontChar& c : font.chars) {
        std::snprintf(line, sizeof line,
                      "char id=%-4u x=%-5d y=%-5d width=%-5d height=%-5d xoffset=%-5d yoffset=%-5d xadvance=%-5d "
                      "page=0  chan=15\n",
                      c.id, c.x, c.y, c.width, c.height, c.xOffset, c.yOffset, c.xAdvance);
        text += line;
    }
    // Without pairs the whole section is left out, its count line included.
    if (!font.kernings.empty()) {
        std::snprintf(line, sizeof line, "kernings count=%zu\n", font.kernings.size());
        text += line;
        for (const BitmapFontKerning& k : font.kernings) {
            std::snprintf(line, sizeof line, "kerning first=%-4u second=%-4u amount=%d\n", k.first, k.second,
                          k.amount);
            text += line;
        }
    }
    return text;
}

bool writeBitmapFont(const BitmapFont& font, const std::string& base, std::string* error) {
    // The page is named without its folder because both files are written side by side from the
    // same base.
    std::string pageFile = baseName(base) + ".png";
    if (!writePng(base + ".png", font.page, error)) return false;
    std::string text = formatFnt(font, pageFile);
    return writeFileBytes(base + ".fnt", text.data(), text.size(), error);
}

}  // namespace birdtools
