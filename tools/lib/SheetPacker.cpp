/*
 * Packs named images onto one page, writes the matching property list and cuts rectangles out of
 * images. packSheet orders the frames, tries page sizes from small to large with a skyline packer,
 * and copies the pixels once every frame has a place. It stores the positions in the frames
 * themselves, and formatSheetPlist reads them from there, so it has to run after a successful
 * packSheet.
 */
#include "SheetPacker.h"

#include <algorithm>
#include <cstring>

namespace birdtools {

namespace {

void setPackError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

// Skyline packing: the page's used outline as a run of horizontal segments; each frame
// goes where its top edge would sit lowest, leftmost on ties.
struct Skyline {
    // Segments run from left to right without gaps and together span the whole width; y is the
    // first free row below each one.
    struct Segment {
        int x, y, width;
    };
    int width, height;
    std::vector<Segment> segments;

    Skyline(int w, int h) : width(w), height(h), segments{{0, 0, w}} {}

    // The y at which a w-wide item starting at segment i rests, or -1 when it does not fit.
    int restAt(size_t i, int w, int h) const {
        int x = segments[i].x;
        if (x + w > width) return -1;
        // The item may span several segments and rests on the lowest-reaching of them. With
        // segments of width 4 at y 10 and width 8 at y 6, an item 6 wide starting at the first
        // rests at 10.
        int y = 0, left = w;
        for (size_t j = i; left > 0; ++j) {
            if (j >= segments.size()) return -1;
            y = std::max(y, segments[j].y);
            left -= segments[j].width;
        }
        return y + h <= height ? y : -1;
    }

    // Returns false without changing the outline when the item fits nowhere.
    bool place(int w, int h, int& outX, int& outY) {
        int bestY = -1, bestX = 0;
        size_t bestI = 0;
        for (size_t i = 0; i < segments.size(); ++i) {
            int y = restAt(i, w, h);
            if (y < 0) continue;
            // y grows downwards, so the smallest y is the place nearest the page's top.
            if (bestY < 0 || y + h < bestY + h || (y == bestY && segments[i].x < bestX)) {
                bestY = y;
                bestX = segments[i].x;
                bestI = i;
            }
        }
        if (bestY < 0) return false;
        // Raise the outline under the new item.
        Segment raised{bestX, bestY + h, w};
        // Segments before the chosen one end where the item begins, so they are kept as they are.
        std::vector<Segment> next(segments.begin(), segments.begin() + static_cast<long>(bestI));
        next.push_back(raised);
        int end = bestX + w;
        for (size_t j = bestI; j < segments.size(); ++j) {
            Segment s = segments[j];
            int segEnd = s.x + s.width;
            // Segments wholly under the item vanish and one that sticks out keeps its right part.
            // For an item over x 0 to 6, a segment from 4 to 12 becomes one from 6 to 12.
            if (segEnd <= end) continue;
            if (s.x < end) {
                s.width = segEnd - end;
                s.x = end;
            }
            next.push_back(s);
        }
        // Merge neighbours of equal height.
        segments.clear();
        // Joining them keeps the list short, with a step in height at every boundary.
        for (const Segment& s : next) {
            if (!segments.empty() && segments.back().y == s.y) segments.back().width += s.width;
            else segments.push_back(s);
        }
        outX = bestX;
        outY = bestY;
        return true;
    }
};

// Each frame is padded on its right and bottom by the spacing. A failed attempt leaves some
// positions changed, but the next attempt sets them again.
bool tryPack(std::vector<SheetFrame>& frames, const std::vector<size_t>& order, int w, int h, int spacing) {
    // With spacing 2, a 16-wide frame takes 18 columns and so still fits a 16-wide page.
    Skyline sky(w + spacing, h + spacing);  // the last row and column need no spacing after them
    for (size_t i : order) {
        int x = 0, y = 0;
        if (!sky.place(frames[i].image.width + spacing, frames[i].image.height + spacing, x, y)) return false;
        frames[i].x = x;
        frames[i].y = y;
    }
    return true;
}

}  // namespace

// `page` is written only on success, while the frames' x and y may change even when it fails.
bool packSheet(std::vector<SheetFrame>& frames, const SheetOptions& options, RgbaImage& page, std::string* error) {
    if (frames.empty()) {
        setPackError(error, "no frames to pack");
        return false;
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].image.width <= 0 || frames[i].image.height <= 0) {
            setPackError(error, "frame " + frames[i].name + " has no pixels");
            return false;
        }
        // Names become the keys of the property list, so they have to be unique. Uniqueness also
        // makes the name a complete tie-breaker in the sort below.
        for (size_t j = 0; j < i; ++j)
            if (frames[j].name == frames[i].name) {
                setPackError(error, "frame " + frames[i].name + " is given twice");
                return false;
            }
    }
    // Tall frames first, then wide ones; names break ties so the order is fixed.
    std::vector<size_t> order(frames.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const RgbaImage& ia = frames[a].image;
        const RgbaImage& ib = frames[b].image;
        if (ia.height != ib.height) return ia.height > ib.height;
        if (ia.width != ib.width) return ia.width > ib.width;
        return frames[a].name < frames[b].name;
    });

    // Page sizes from small to large: by area, then the squarer first.
    std::vector<std::pair<int, int>> sizes;
    // With a maxPage of 2048 each side has 8 choices, 16 to 2048, which makes 64 sizes.
    for (int w = 16; w <= options.maxPage; w *= 2)
        for (int h = 16; h <= options.maxPage; h *= 2) sizes.push_back({w, h});
    std::sort(sizes.begin(), sizes.end(), [](auto a, auto b) {
        long areaA = static_cast<long>(a.first) * a.second, areaB = static_cast<long>(b.first) * b.second;
        if (areaA != areaB) return areaA < areaB;
        int skewA = std::abs(a.first - a.second), skewB = std::abs(b.first - b.second);
        if (skewA != skewB) return skewA < skewB;
        // Of two mirrored sizes the wider one goes first, so 32x16 is tried before 16x32.
        return a.first > b.first;
    });
    for (auto [w, h] : sizes) {
        if (!tryPack(frames, order, w, h, options.spacing)) continue;
        // The new page is fully transparent, so the spacing stays at alpha 0. Frames are copied
        // onto it with their own alpha, not blended.
        page = RgbaImage(w, h);
        for (const SheetFrame& f : frames)
            for (int row = 0; row < f.image.height; ++row)
                std::memcpy(page.at(f.x, f.y + row), f.image.at(0, row), static_cast<size_t>(f.image.width) * 4);
        return true;
    }
    setPackError(error, "the frames do not fit a page of " + std::to_string(options.maxPage) + " pixels");
    return false;
}

std::string formatSheetPlist(const std::vector<SheetFrame>& frames, int pageWidth, int pageHeight,
                             const std::string& textureFileName) {
    std::vector<const SheetFrame*> sorted;
    for (const SheetFrame& f : frames) sorted.push_back(&f);
    // Sorting pointers by name leaves the caller's vector in its order and makes the text
    // independent of that order.
    std::sort(sorted.begin(), sorted.end(), [](auto a, auto b) { return a->name < b->name; });
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n\t<key>frames</key>\n\t<dict>\n";
    for (const SheetFrame* f : sorted) {
        std::string w = std::to_string(f->image.width), h = std::to_string(f->image.height);
        s += "\t\t<key>" + f->name + "</key>\n\t\t<dict>\n";
        s += "\t\t\t<key>frame</key>\n\t\t\t<string>{{" + std::to_string(f->x) + "," + std::to_string(f->y) + "},{" + w +
             "," + h + "}}</string>\n";
        // Frames are stored untrimmed and unturned, so the offset is zero and the source size
        // equals the frame size.
        s += "\t\t\t<key>offset</key>\n\t\t\t<string>{0,0}</string>\n";
        s += "\t\t\t<key>rotated</key>\n\t\t\t<false/>\n";
        s += "\t\t\t<key>sourceSize</key>\n\t\t\t<string>{" + w + "," + h + "}</string>\n";
        s += "\t\t</dict>\n";
    }
    s += "\t</dict>\n\t<key>metadata</key>\n\t<dict>\n";
    s += "\t\t<key>format</key>\n\t\t<integer>2</integer>\n";
    s += "\t\t<key>size</key>\n\t\t<string>{" + std::to_string(pageWidth) + "," + std::to_string(pageHeight) +
         "}</string>\n";
    s += "\t\t<key>textureFileName</key>\n\t\t<string>" + textureFileName + "</string>\n";
    s += "\t</dict>\n</dict>\n</plist>\n";
    return s;
}

bool cropImage(const RgbaImage& image, int x, int y, int w, int h, RgbaImage& out, std::string* error) {
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > image.width || y + h > image.height) {
        setPackError(error, "crop rectangle lies outside the image");
        return false;
    }
    // The part is built separately and moved at the end, so `out` may be the same object as
    // `image`.
    RgbaImage part(w, h);
    for (int row = 0; row < h; ++row)
        std::memcpy(part.at(0, row), image.at(x, y + row), static_cast<size_t>(w) * 4);
    out = std::move(part);
    return true;
}

}  // namespace birdtools
