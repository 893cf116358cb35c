// The social client's art in resources/OFResources_Universal.bundle against its list,
// tools/art/ui/images.list: every listed image is there at both scales at its size and
// large enough for its stretch caps, nothing unlisted is drawn, and every image name
// the client's code loads is listed. Also writes the dashboard's contact sheet, each
// image shown as the screens use it (stretched by its caps, tiled, or at its size).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FontFace.h"
#include "RgbaImage.h"

namespace {

namespace fs = std::filesystem;
using birdtools::RgbaImage;

const std::string kSource = BIRD_SOURCE_DIR;
const std::string kUiBundle = kSource + "/resources/OFResources_Universal.bundle/";
const std::string kList = kSource + "/tools/art/ui/images.list";

struct Listed {
    std::string name;  // "NAME.png"
    int width = 0, height = 0, leftCap = 0, topCap = 0;
    std::string show;  // "-", "WxH" or "tile:WxH"
    int line = 0;
    int section = 0;  // counts the list's comment-headed groups
};

bool parseSize(const std::string& text, int& w, int& h) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    try {
        size_t used = 0;
        w = std::stoi(text.substr(0, x), &used);
        if (used != x) return false;
        std::string rest = text.substr(x + 1);
        h = std::stoi(rest, &used);
        return used == rest.size() && w > 0 && h > 0;
    } catch (...) {
        return false;
    }
}

// The list, or a test failure for each line that does not read.
std::vector<Listed> readList() {
    std::ifstream in(kList);
    EXPECT_TRUE(in) << kList;
    std::vector<Listed> out;
    std::string text;
    int section = 0;
    bool afterBlank = true;
    for (int n = 1; std::getline(in, text); ++n) {
        if (text.empty()) afterBlank = true;
        if (!text.empty() && text[0] == '#' && afterBlank) ++section;
        if (!text.empty()) afterBlank = false;
        if (text.empty() || text[0] == '#') continue;
        std::istringstream words(text);
        Listed l;
        l.line = n;
        l.section = section;
        std::string extra;
        if (!(words >> l.name >> l.width >> l.height >> l.leftCap >> l.topCap >> l.show) || (words >> extra)) {
            ADD_FAILURE() << "images.list line " << n << " is not NAME W H LEFT-CAP TOP-CAP SHOW: " << text;
            continue;
        }
        out.push_back(l);
    }
    return out;
}

std::string at2x(const std::string& name) { return name.substr(0, name.size() - 4) + "@2x.png"; }

RgbaImage readImage(const std::string& path) {
    RgbaImage image;
    std::string error;
    EXPECT_TRUE(birdtools::readPng(path, image, &error)) << path << ": " << error;
    return image;
}

TEST(DashboardArt, ListReadsAndNamesEachImageOnce) {
    std::vector<Listed> list = readList();
    ASSERT_GT(list.size(), 50u);
    std::set<std::string> seen;
    for (const Listed& l : list) {
        SCOPED_TRACE("images.list line " + std::to_string(l.line) + ": " + l.name);
        EXPECT_TRUE(l.name.ends_with(".png") && l.name.find('/') == std::string::npos);
        EXPECT_TRUE(seen.insert(l.name).second) << "listed twice";
        EXPECT_GT(l.width, 0);
        EXPECT_GT(l.height, 0);
        EXPECT_GE(l.leftCap, 0);
        EXPECT_GE(l.topCap, 0);
        int w = 0, h = 0;
        bool showReads = l.show == "-" || parseSize(l.show, w, h) ||
                         (l.show.starts_with("tile:") && parseSize(l.show.substr(5), w, h));
        EXPECT_TRUE(showReads) << "SHOW is \"-\", WxH or tile:WxH, not " << l.show;
    }
}

// The caps the screens stretch these images with; a drawing too small for them would
// be stretched through its ends.
TEST(DashboardArt, CapsTheScreensUseAreListed) {
    const std::map<std::string, std::pair<int, int>> caps = {
        {"OFNavBar.png", {5, 0}},
        {"OFContentFrameBorder.png", {25, 25}},
        {"OFContentFrameBorderRound.png", {25, 25}},
        {"OFTabBarOverlappingSegment.png", {27, 0}},
        {"OFTabBarOverlappingSegmentActive.png", {27, 0}},
        {"OFTabBarOverlappingSegmentIPad.png", {27, 0}},
        {"OFTabBarOverlappingSegmentActiveIPad.png", {27, 0}},
        {"OFTickerBar.png", {40, 0}},
        {"OFTickerBarIPad.png", {40, 0}},
        {"OFPlayerBanner.png", {10, 21}},
        {"OFPlayerRivorPts.png", {0, 1}},
        {"OFDashboardShadow.png", {30, 30}},
        {"OFButtonShadowGreen.png", {20, 20}},
        {"OFButtonShadowGrey.png", {20, 20}},
        {"OFButtonBevel.png", {0, 1}},
        {"OFButtonBevelHit.png", {0, 1}},
        {"OFRoundedRectBorder.png", {10, 10}},
        {"OFTextViewFrame.png", {7, 7}},
    };
    std::map<std::string, Listed> byName;
    for (const Listed& l : readList()) byName[l.name] = l;
    for (const auto& [name, cap] : caps) {
        ASSERT_TRUE(byName.count(name)) << name << " is not listed";
        EXPECT_EQ(byName[name].leftCap, cap.first) << name;
        EXPECT_EQ(byName[name].topCap, cap.second) << name;
    }
    // Buttons stretch their middle column: floor(width / 2).
    for (const auto& [name, l] : byName)
        if (name.starts_with("OFButtonGreen") || name.starts_with("OFButtonRed") || name.starts_with("OFButtonGrey") ||
            name.starts_with("OFButtonSmall")) {
            EXPECT_EQ(l.leftCap, l.width / 2) << name;
            EXPECT_EQ(l.topCap, 0) << name;
        }
}

TEST(DashboardArt, EveryListedImageIsDrawnAtBothScalesAndFitsItsCaps) {
    std::vector<Listed> list = readList();
    ASSERT_FALSE(list.empty());
    for (const Listed& l : list) {
        SCOPED_TRACE(l.name);
        ASSERT_TRUE(fs::is_regular_file(kUiBundle + l.name)) << "missing at scale 1";
        ASSERT_TRUE(fs::is_regular_file(kUiBundle + at2x(l.name))) << "missing at scale 2";
        RgbaImage one = readImage(kUiBundle + l.name);
        RgbaImage two = readImage(kUiBundle + at2x(l.name));
        EXPECT_EQ(one.width, l.width);
        EXPECT_EQ(one.height, l.height);
        EXPECT_EQ(two.width, 2 * l.width);
        EXPECT_EQ(two.height, 2 * l.height);
        // A stretchable image needs its left cap, one column to stretch and a right end.
        EXPECT_GE(l.width, l.leftCap + 1);
        EXPECT_GE(l.height, l.topCap + 1);
        // Something is drawn.
        bool anyInk = false;
        for (size_t i = 3; i < one.pixels.size() && !anyInk; i += 4) anyInk = one.pixels[i] != 0;
        EXPECT_TRUE(anyInk) << "the image is blank";
    }
}

TEST(DashboardArt, NothingIsDrawnThatTheListDoesNotName) {
    std::set<std::string> listed;
    for (const Listed& l : readList()) listed.insert(l.name);
    int images = 0;
    for (const auto& entry : fs::directory_iterator(kUiBundle)) {
        std::string n = entry.path().filename().string();
        if (!n.ends_with(".png")) continue;
        ++images;
        std::string base = n.ends_with("@2x.png") ? n.substr(0, n.size() - 7) + ".png" : n;
        EXPECT_TRUE(listed.count(base)) << n << " is in the bundle but not in images.list";
    }
    EXPECT_EQ(images, int(2 * listed.size()));
}

// The client names its images in string literals ("OFNavBar.png"); each must be listed
// (names put together at run time, with "%@", are listed by their variants).
TEST(DashboardArt, EveryImageTheClientNamesIsListed) {
    std::set<std::string> listed;
    for (const Listed& l : readList()) listed.insert(l.name);
    const std::regex literal("\"([A-Za-z0-9_]+\\.png)\"");
    int found = 0;
    for (const char* dir : {"/App/api/internal", "/App/ui"}) {
        if (!fs::is_directory(kSource + dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(kSource + dir)) {
            std::string p = entry.path().string();
            if (!entry.is_regular_file() || !(p.ends_with(".cpp") || p.ends_with(".h"))) continue;
            std::ifstream in(p);
            std::stringstream text;
            text << in.rdbuf();
            std::string s = text.str();
            for (std::sregex_iterator it(s.begin(), s.end(), literal), end; it != end; ++it) {
                ++found;
                EXPECT_TRUE(listed.count((*it)[1])) << (*it)[1] << " (named in " << p << ") is not in images.list";
            }
        }
    }
    EXPECT_GT(found, 0);
}

// ---- The contact sheet ------------------------------------------------------------------

void blend(RgbaImage& dst, const RgbaImage& src, int ox, int oy) {
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            int dx = ox + x, dy = oy + y;
            if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
            // Source over destination, both with straight alpha.
            const uint8_t* s = src.at(x, y);
            uint8_t* d = dst.at(dx, dy);
            int sa = s[3], da = d[3] * (255 - sa) / 255, a = sa + da;
            if (a == 0) continue;
            for (int c = 0; c < 3; ++c) d[c] = uint8_t((s[c] * sa + d[c] * da) / a);
            d[3] = uint8_t(a);
        }
}

// The source pixel for destination pixel d along one axis: the ends kept, the cap's
// next point (scale pixels) spread over the middle; a cap of 0 scales the whole axis, as the view layer does.
int sourceIndex(int d, int dst, int src, int cap, int scale) {
    if (cap == 0) return std::min(src - 1, d * src / dst);
    int left = cap * scale, right = src - left - scale;
    if (d < left) return d;
    if (d >= dst - right) return src - (dst - d);
    return left + std::min(scale - 1, (d - left) * scale / std::max(1, dst - left - right));
}

RgbaImage stretch(const RgbaImage& src, int w, int h, int leftCap, int topCap, int scale) {
    RgbaImage out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* s = src.at(sourceIndex(x, w, src.width, leftCap, scale),
                                      sourceIndex(y, h, src.height, topCap, scale));
            std::copy(s, s + 4, out.at(x, y));
        }
    return out;
}

RgbaImage tile(const RgbaImage& src, int w, int h) {
    RgbaImage out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) std::copy(src.at(x % src.width, y % src.height), src.at(x % src.width, y % src.height) + 4, out.at(x, y));
    return out;
}

RgbaImage load(const std::string& name, int scale) {
    return readImage(kUiBundle + (scale == 2 ? at2x(name) : name));
}

struct Sheet {
    int scale = 1;
    int width = 0;
    struct Placed {
        std::string label;
        RgbaImage image;
        int x, y;
    };
    std::vector<Placed> placed;
    int x = 8, y = 8, rowHeight = 0;

    void newRow() {
        if (x == 8) return;
        x = 8;
        y += rowHeight + 16 * scale + 8 * scale;
        rowHeight = 0;
    }
    birdtools::FontFace* face = nullptr;
    int labelWidth(const std::string& label) {
        int pen = 0;
        std::string error;
        for (unsigned char c : label) {
            birdtools::Glyph glyph;
            if (face->render(c, {}, glyph, &error)) pen += glyph.advance;
        }
        return pen;
    }
    void add(const std::string& label, RgbaImage image) {
        int w = std::max(image.width, labelWidth(label));
        if (x + w + 8 > width && x > 8) newRow();
        placed.push_back({label, std::move(image), x, y});
        x += w + 12 * scale;
        rowHeight = std::max(rowHeight, placed.back().image.height);
    }
    RgbaImage render(birdtools::FontFace& face) {
        newRow();
        RgbaImage sheet(width, y + 8, birdtools::Rgb{0, 0, 0}, 255);
        // Over a game-like backdrop: the checkerboard shows transparency.
        for (int py = 0; py < sheet.height; ++py)
            for (int px = 0; px < sheet.width; ++px) {
                uint8_t v = ((px / (8 * scale) + py / (8 * scale)) % 2) ? 96 : 120;
                std::fill(sheet.at(px, py), sheet.at(px, py) + 3, v);
            }
        std::string error;
        for (const Placed& p : placed) {
            blend(sheet, p.image, p.x, p.y);
            int pen = p.x;
            for (unsigned char c : p.label) {
                birdtools::Glyph glyph;
                if (!face.render(c, {}, glyph, &error)) continue;
                if (glyph.image.width > 0) blend(sheet, glyph.image, pen + glyph.left, p.y + p.image.height + 12 * scale - glyph.top);
                pen += glyph.advance;
            }
        }
        return sheet;
    }
};

RgbaImage contactSheet(int scale) {
    std::string error;
    auto face = birdtools::FontFace::open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &error);
    EXPECT_NE(face, nullptr) << error;
    if (!face) return {};
    EXPECT_TRUE(face->setPixelSize(10 * scale, &error)) << error;

    Sheet sheet;
    sheet.face = face.get();
    sheet.scale = scale;
    sheet.width = 1100 * scale;
    int group = -1;
    for (const Listed& l : readList()) {
        if (!fs::is_regular_file(kUiBundle + l.name)) continue;
        // Each group of the list starts a row of its own.
        if (l.section != group) sheet.newRow();
        group = l.section;
        RgbaImage image = load(l.name, scale);
        int w = 0, h = 0;
        std::string label = l.name.substr(0, l.name.size() - 4);
        if (l.show.starts_with("tile:") && parseSize(l.show.substr(5), w, h)) {
            image = tile(image, w * scale, h * scale);
        } else if (parseSize(l.show, w, h)) {
            image = stretch(image, w * scale, h * scale, l.leftCap, l.topCap, scale);
        }
        sheet.add(label, std::move(image));
    }

    // Pieces put together as the screens do: badges of two widths, default pictures in
    // their frames (the frame at (-7, -5), 12 x 14 larger), the Facebook mark 1 point
    // inside a picture's bottom-right corner.
    sheet.newRow();
    for (const char* colour : {"Green", "Red"})
        for (int width : {29, 44}) {
            RgbaImage left = load(std::string("OFBadgeLeft") + colour + ".png", scale);
            RgbaImage right = load(std::string("OFBadgeRight") + colour + ".png", scale);
            RgbaImage centre = load(std::string("OFBadgeCenter") + colour + ".png", scale);
            RgbaImage badge(width * scale, left.height);
            int middle = width * scale - left.width - right.width;
            blend(badge, left, 0, 0);
            if (middle > 0) blend(badge, stretch(centre, middle, centre.height, 0, 0, scale), left.width, 0);
            blend(badge, right, width * scale - right.width, 0);
            sheet.add(std::string("badge ") + colour + " " + std::to_string(width), std::move(badge));
        }
    for (const char* frame : {"OFProfilePhotoFrame", "OFGameCenterProfileFrame"})
        for (const char* picture : {"OFProfileIconDefault", "OFProfileIconDefaultSelf"}) {
            RgbaImage f = load(std::string(frame) + ".png", scale);
            RgbaImage p = load(std::string(picture) + ".png", scale);
            RgbaImage both(f.width, f.height);
            blend(both, p, 7 * scale, 5 * scale);
            blend(both, load("OFProfilePictureFacebookIcon.png", scale), (7 + 50 - 1 - 14) * scale, (5 + 50 - 1 - 14) * scale);
            blend(both, f, 0, 0);
            sheet.add(std::string(picture).substr(13) + " in frame", std::move(both));
        }
    for (const char* picture : {"OFPlayerFrame", "OFPlayerFrameIPad"}) {
        RgbaImage f = load(std::string(picture) + ".png", scale);
        RgbaImage p = load("OFProfileIconDefaultSelf.png", scale);
        RgbaImage both(f.width, f.height);
        int window = std::string(picture).ends_with("IPad") ? 52 : 38;
        int inset = std::string(picture).ends_with("IPad") ? 6 : 5;
        blend(both, stretch(p, window * scale, window * scale, 0, 0, scale), inset * scale, inset * scale);
        blend(both, f, 0, 0);
        sheet.add(std::string(picture) + " in use", std::move(both));
    }
    return sheet.render(*face);
}

TEST(DashboardArt, WritesTheContactSheet) {
    std::string error;
    for (int scale : {1, 2}) {
        RgbaImage sheet = contactSheet(scale);
        ASSERT_GT(sheet.width, 0);
        std::string out = std::string(BIRD_BINARY_DIR) + "/bundle-ui-contact-sheet" + (scale == 2 ? "@2x" : "") + ".png";
        ASSERT_TRUE(birdtools::writePng(out, sheet, &error)) << error;
        EXPECT_GT(fs::file_size(out), 10000u);
        if (scale == 1 && std::getenv("BIRD_WRITE_REVIEW"))
            ASSERT_TRUE(birdtools::writePng(kSource + "/tests/ui/review/dashboard-art.png", sheet, &error)) << error;
    }
}

}  // namespace
