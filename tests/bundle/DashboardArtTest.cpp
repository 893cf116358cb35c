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

#include <unistd.h>

#include "FontFace.h"
#include "RgbaImage.h"

namespace {

namespace fs = std::filesystem;
using birdtools::RgbaImage;

// The three paths build on each other and are set in the order they stand, so kSource must stay
// first. BIRD_SOURCE_DIR has to be a string literal supplied by the build.
const std::string kSource = BIRD_SOURCE_DIR;
// The slash at the end matters: image names are appended to this string directly.
const std::string kUiBundle = kSource + "/resources/OFResources_Universal.bundle/";
const std::string kList = kSource + "/tools/art/ui/images.list";

// One entry of the list. Sizes and caps are in points, which are pixels at scale 1; the "@2x"
// image has twice as many pixels in each direction.
struct Listed {
    std::string name;  // "NAME.png"
    int width = 0, height = 0, leftCap = 0, topCap = 0;
    std::string show;  // "-", "WxH" or "tile:WxH"
    int line = 0;
    int section = 0;  // counts the list's comment-headed groups
};

// Splits at the first "x" and wants both halves to be whole numbers above zero: "320x44" gives 320
// and 44, while "320x44px" is refused because stoi stops after two of the four characters left. A
// refused text may already have changed w or h, so read them only after a true answer.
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
        // stoi throws on text without leading digits and on numbers out of range. Callers count on
        // a plain false here: SHOW may be "-" or begin with "tile:", and both are tried as sizes.
        return false;
    }
}

// The list, or a test failure for each line that does not read.
std::vector<Listed> readList() {
    std::ifstream in(kList);
    // A function that returns a value can't use ASSERT, so an unreadable list is recorded as a
    // failure and comes back empty. Tests that loop over the result need a check of their own that
    // it holds something.
    EXPECT_TRUE(in) << kList;
    std::vector<Listed> out;
    std::string text;
    int section = 0;
    // Starts true so that a comment on the very first line opens a group, just as one after a
    // blank line does.
    bool afterBlank = true;
    for (int n = 1; std::getline(in, text); ++n) {
        if (text.empty()) afterBlank = true;
        // Only the first comment line after a blank opens a group, so a header of several lines
        // counts once and a comment between entries doesn't count. This has to run before the next
        // line clears the flag.
        if (!text.empty() && text[0] == '#' && afterBlank) ++section;
        if (!text.empty()) afterBlank = false;
        if (text.empty() || text[0] == '#') continue;
        std::istringstream words(text);
        Listed l;
        l.line = n;
        l.section = section;
        std::string extra;
        // The extraction fails on a missing word or on a size or cap that isn't a number, and the
        // attempt to read a seventh word catches extra text. A bad line is reported and left out,
        // and reading goes on with the next one.
        if (!(words >> l.name >> l.width >> l.height >> l.leftCap >> l.topCap >> l.show) || (words >> extra)) {
            ADD_FAILURE() << "images.list line " << n << " is not NAME W H LEFT-CAP TOP-CAP SHOW: " << text;
            continue;
        }
        out.push_back(l);
    }
    return out;
}

std::string at2x(const std::string& name) { return name.substr(0, name.size() - 4) + "@2x.png"; }

// A file that doesn't read is recorded as a failure without stopping the test, and the caller gets
// the image as readPng left it.
RgbaImage dashboardArtReadImage(const std::string& path) {
    RgbaImage image;
    std::string error;
    EXPECT_TRUE(birdtools::readPng(path, image, &error)) << path << ": " << error;
    return image;
}

TEST(DashboardArt, ListReadsAndNamesEachImageOnce) {
    std::vector<Listed> list = readList();
    // Without a lower bound, an empty or badly cut list would pass, as the loop below would have
    // little or nothing to check.
    ASSERT_GT(list.size(), 50u);
    std::set<std::string> seen;
    for (const Listed& l : list) {
        SCOPED_TRACE("images.list line " + std::to_string(l.line) + ": " + l.name);
        // Names are joined to the bundle folder as they are, so a slash would point into some
        // other folder.
        EXPECT_TRUE(l.name.ends_with(".png") && l.name.find('/') == std::string::npos);
        EXPECT_TRUE(seen.insert(l.name).second) << "listed twice";
        EXPECT_GT(l.width, 0);
        EXPECT_GT(l.height, 0);
        EXPECT_GE(l.leftCap, 0);
        EXPECT_GE(l.topCap, 0);
        int w = 0, h = 0;
        // substr(5) drops "tile:" so that the rest is read as a plain size.
        bool showReads = l.show == "-" || parseSize(l.show, w, h) ||
                         (l.show.starts_with("tile:") && parseSize(l.show.substr(5), w, h));
        EXPECT_TRUE(showReads) << "SHOW is \"-\", WxH or tile:WxH, not " << l.show;
    }
}

// The caps the screens stretch these images with; a drawing too small for them would
// be stretched through its ends.
TEST(DashboardArt, CapsTheScreensUseAreListed) {
    // Left cap first, then top cap, in points. A change to how a screen stretches one of these
    // images has to be made both here and in the list.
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
        // This must come before the lookups below: operator[] on a missing name would add an entry
        // with caps of zero, hiding the real mistake behind a wrong number.
        ASSERT_TRUE(byName.count(name)) << name << " is not listed";
        EXPECT_EQ(byName[name].leftCap, cap.first) << name;
        EXPECT_EQ(byName[name].topCap, cap.second) << name;
    }
    // Buttons stretch their middle column: floor(width / 2).
    for (const auto& [name, l] : byName)
        if (name.starts_with("OFButtonGreen") || name.starts_with("OFButtonRed") || name.starts_with("OFButtonGrey") ||
            name.starts_with("OFButtonSmall")) {
            // Integer division does the rounding down: a width of 21 needs a left cap of 10,
            // leaving one column to stretch and 10 for the right end.
            EXPECT_EQ(l.leftCap, l.width / 2) << name;
            EXPECT_EQ(l.topCap, 0) << name;
        }
}

TEST(DashboardArt, EveryListedImageIsDrawnAtBothScalesAndFitsItsCaps) {
    std::vector<Listed> list = readList();
    ASSERT_FALSE(list.empty());
    for (const Listed& l : list) {
        SCOPED_TRACE(l.name);
        // A missing file ends the whole test here, since the size and pixel checks below would say
        // nothing useful about it.
        ASSERT_TRUE(fs::is_regular_file(kUiBundle + l.name)) << "missing at scale 1";
        ASSERT_TRUE(fs::is_regular_file(kUiBundle + at2x(l.name))) << "missing at scale 2";
        RgbaImage one = dashboardArtReadImage(kUiBundle + l.name);
        RgbaImage two = dashboardArtReadImage(kUiBundle + at2x(l.name));
        EXPECT_EQ(one.width, l.width);
        EXPECT_EQ(one.height, l.height);
        EXPECT_EQ(two.width, 2 * l.width);
        EXPECT_EQ(two.height, 2 * l.height);
        // A stretchable image needs its left cap, one column to stretch and a right end.
        EXPECT_GE(l.width, l.leftCap + 1);
        // The same rule downwards, but a top cap of 0 asks for just one row. A top cap of 21 needs
        // a height of at least 22.
        EXPECT_GE(l.height, l.topCap + 1);
        // Something is drawn.
        bool anyInk = false;
        // Pixels are four bytes with alpha last, so starting at 3 and stepping by 4 visits alpha
        // alone. One pixel that isn't fully transparent is enough, and only the scale 1 image is
        // looked at.
        for (size_t i = 3; i < one.pixels.size() && !anyInk; i += 4) anyInk = one.pixels[i] != 0;
        EXPECT_TRUE(anyInk) << "the image is blank";
    }
}

// Stretching repeats the point after each cap, so that point must not be a feature of
// its own (a highlight line, an edge): even across its two pixels at scale 2 and like
// the art on at least one side of it; else stretching turns it into a band.
TEST(DashboardArt, ArtIsEvenWhereItStretches) {
    // Compares all four channels, alpha included. A difference of 10 still counts as alike and 11
    // doesn't, which leaves room for soft shading.
    auto differs = [](const uint8_t* a, const uint8_t* b) {
        for (int c = 0; c < 4; ++c)
            if (std::abs(int(a[c]) - int(b[c])) > 10) return true;
        return false;
    };
    for (const Listed& l : readList()) {
        if (!fs::is_regular_file(kUiBundle + at2x(l.name))) continue;
        SCOPED_TRACE(l.name);
        RgbaImage image = dashboardArtReadImage(kUiBundle + at2x(l.name));
        // The pixel positions below are worked out from the listed size, so an image of another
        // size could be read outside its bounds.
        if (image.width != 2 * l.width || image.height != 2 * l.height) continue;  // reported elsewhere
        // Scale 2: the stretching point is the pixels x and x + 1 (rows y and y + 1).
        if (l.leftCap > 0 && l.leftCap + 1 < l.width) {
            const int x = 2 * l.leftCap;
            // Counts the rows that break the rule: either the two stretching pixels differ from
            // each other, or the pair differs from its neighbours on both sides. Differing on one
            // side alone is allowed, as a shape may end there.
            int uneven = 0;
            for (int y = 0; y < image.height; ++y)
                uneven += differs(image.at(x, y), image.at(x + 1, y)) ||
                          (differs(image.at(x - 1, y), image.at(x, y)) && differs(image.at(x + 1, y), image.at(x + 2, y)));
            EXPECT_EQ(uneven, 0) << "rows uneven round column " << l.leftCap;
        }
        if (l.topCap > 0 && l.topCap + 1 < l.height) {
            // The same test turned on its side: rows y and y + 1 are compared, with y - 1 and y +
            // 2 as neighbours.
            const int y = 2 * l.topCap;
            int uneven = 0;
            for (int x = 0; x < image.width; ++x)
                uneven += differs(image.at(x, y), image.at(x, y + 1)) ||
                          (differs(image.at(x, y - 1), image.at(x, y)) && differs(image.at(x, y + 1), image.at(x, y + 2)));
            EXPECT_EQ(uneven, 0) << "columns uneven round row " << l.topCap;
        }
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
        // Both scales are looked up under the scale 1 name; the 7 is the length of "@2x.png".
        std::string base = n.ends_with("@2x.png") ? n.substr(0, n.size() - 7) + ".png" : n;
        EXPECT_TRUE(listed.count(base)) << n << " is in the bundle but not in images.list";
    }
    // As each file found must also have a listed name, this total can be right only if no listed
    // image lacks one of its two scales.
    EXPECT_EQ(images, int(2 * listed.size()));
}

// The client names its images in string literals ("OFNavBar.png"); each must be listed
// (names put together at run time, with "%@", are listed by their variants).
TEST(DashboardArt, EveryImageTheClientNamesIsListed) {
    std::set<std::string> listed;
    for (const Listed& l : readList()) listed.insert(l.name);
    // The brackets capture the name without its quotes. Only letters, digits and underscores are
    // allowed before ".png", so format strings with "%@" and names with a folder in them don't
    // match.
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
            // The match iterators point into this string, so it needs a name and must outlive the
            // loop.
            std::string s = text.str();
            for (std::sregex_iterator it(s.begin(), s.end(), literal), end; it != end; ++it) {
                ++found;
                EXPECT_TRUE(listed.count((*it)[1])) << (*it)[1] << " (named in " << p << ") is not in images.list";
            }
        }
    }
    // Folders that don't exist are skipped above, so this keeps the test from passing when no
    // source was scanned or the pattern stopped matching.
    EXPECT_GT(found, 0);
}

// ---- The family composer ----------------------------------------------------------------

// A scratch folder removed with everything in it when the test ends.
struct DashboardArtScratchDir {
    // Holds src/ for the inputs, out/ for the drawn images and the file "errors" for the messages.
    // The constructor makes only src/, so out/ is left to the composer.
    fs::path path;
    DashboardArtScratchDir() {
        // The process id keeps test processes running at the same time apart, and the counter
        // keeps apart the folders made within one process.
        path = fs::temp_directory_path() / ("dashboard-art-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        fs::create_directories(path / "src");
    }
    ~DashboardArtScratchDir() {
        // The form of remove_all that takes an error code reports trouble there instead of
        // throwing, which a destructor must not do.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    static int& counter() {
        static int n = 0;
        return n;
    }
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // compose can read it. No newline is added to the text.
    void write(const std::string& name, const std::string& text) const { std::ofstream(path / "src" / name) << text; }
    // A file that can't be opened reads as an empty string, so a missing output shows up as a
    // mismatch in the comparison.
    std::string read(const fs::path& p) const {
        std::ifstream in(p);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Runs the composer over src/ into out/; answers its exit status, its messages in `errors`.
    int compose(std::string& errors) const {
        // The quotes keep a path with spaces in one piece for the shell. Messages go through a
        // file because std::system hands back only a status.
        std::string cmd = "'" + kSource + "/tools/art/ui/compose-dashboard' '" + (path / "out").string() + "' '" +
                          (path / "src").string() + "' 2>'" + (path / "errors").string() + "'";
        // This is the raw value from std::system, not a decoded exit code, so compare it only with
        // 0.
        int status = std::system(cmd.c_str());
        errors = read(path / "errors");
        return status;
    }
};

TEST(DashboardArtComposer, FillsKeysWorksOutExpressionsAndPastesParts) {
    DashboardArtScratchDir dir;
    // Covers a plain key, two expressions, a text value and a pasted part. For Small, 21 - 2 * 1.5
    // gives 18 and (30 - 1) / 2 gives 14.5; for Large the results are 35 and 22, whole numbers
    // written without a decimal point.
    dir.write("pill.svg.in", "<svg width=\"@W@\" x=\"@W-2*PAD@\" y=\"@(H-1)/2@\" fill=\"@TOP@\">@MARK@</svg>\n");
    dir.write("pill.list",
              "# a comment, then a blank line\n\n"
              "Small  W=21 H=30 PAD=1.5 TOP=#79c490 MARK=\n"
              "Large  W=41 H=45 PAD=3 TOP=#3c6e51 MARK=file:tick.part\n");
    // There is no newline at the end, and the expected Large.svg has none before "</svg>", so the
    // part must be pasted exactly as it is.
    dir.write("tick.part", "<path d=\"M0 0\"/>");
    std::string errors;
    ASSERT_EQ(dir.compose(errors), 0) << errors;
    EXPECT_EQ(dir.read(dir.path / "out/Small.svg"), "<svg width=\"21\" x=\"18\" y=\"14.5\" fill=\"#79c490\"></svg>\n");
    EXPECT_EQ(dir.read(dir.path / "out/Large.svg"),
              "<svg width=\"41\" x=\"35\" y=\"22\" fill=\"#3c6e51\"><path d=\"M0 0\"/></svg>\n");
    // Two files and no more: the template, the list and the part must leave nothing of their own
    // in out/.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "out"), fs::directory_iterator()), 2);
}

// Mistakes in a family fail the composer (and so the bundle), naming the image.
TEST(DashboardArtComposer, RefusesBrokenFamilies) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        const char* message;
    } cases[] = {
        {"a key the line lacks", {{"a.svg.in", "<svg w=\"@W@\" h=\"@H@\"/>"}, {"a.list", "One W=3\n"}},
         "One: the template needs the key H"},
        {"a pair without =", {{"a.svg.in", "<svg/>"}, {"a.list", "One W3\n"}}, "One: \"W3\" is not KEY=VALUE"},
        {"a list without its template", {{"a.list", "One W=3\n"}}, "has no template a.svg.in"},
        {"a name drawn twice", {{"a.svg.in", "<svg/>"}, {"a.list", "One W=3\n"}, {"One.svg", "<svg/>"}},
         "One is drawn twice"},
        {"a missing part", {{"a.svg.in", "<svg>@M@</svg>"}, {"a.list", "One M=file:none.part\n"}},
         "One: no file none.part"},
        {"an expression over text", {{"a.svg.in", "<svg>@W+x@</svg>"}, {"a.list", "One W=3\n"}},
         "neither a key nor an expression"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made inside the loop so that each case starts from an empty folder; files left from the
        // case before could change the outcome.
        DashboardArtScratchDir dir;
        for (const auto& [name, text] : c.files) dir.write(name, text);
        std::string errors;
        EXPECT_NE(dir.compose(errors), 0);
        // Looks for a fragment, so the composer may put more text round it, but a change to these
        // words has to be made in the cases too.
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
}

// ---- The contact sheet ------------------------------------------------------------------

void dashboardArtBlend(RgbaImage& dst, const RgbaImage& src, int ox, int oy) {
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            int dx = ox + x, dy = oy + y;
            // Pixels that fall outside the destination are dropped, so callers may place an image
            // partly or wholly over the edge.
            if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
            // Source over destination, both with straight alpha.
            const uint8_t* s = src.at(x, y);
            uint8_t* d = dst.at(dx, dy);
            // da is what still shows of the destination. A source of 200 with alpha 128 over an
            // opaque 100 gives da = 127 and a = 255, and the colour becomes (200 * 128 + 100 *
            // 127) / 255 = 150.
            int sa = s[3], da = d[3] * (255 - sa) / 255, a = sa + da;
            // Both pixels are fully transparent: there is nothing to mix, and the division below
            // would be by zero.
            if (a == 0) continue;
            for (int c = 0; c < 3; ++c) d[c] = uint8_t((s[c] * sa + d[c] * da) / a);
            d[3] = uint8_t(a);
        }
}

// The source pixel for destination pixel d along one axis: the ends kept, the cap's
// next point (scale pixels) spread over the middle; a cap of 0 scales the whole axis, as the view layer does.
int sourceIndex(int d, int dst, int src, int cap, int scale) {
    if (cap == 0) return std::min(src - 1, d * src / dst);
    // A source 21 wide with cap 10 at scale 1 has ends of 10 and 10. Stretched to 130, pixel 5
    // takes column 5, pixel 125 takes 21 - (130 - 125) = 16, and pixels 10 to 119 all take column
    // 10.
    int left = cap * scale, right = src - left - scale;
    if (d < left) return d;
    if (d >= dst - right) return src - (dst - d);
    // At scale 2 the stretching point is two pixels wide, and each fills half of the middle. With
    // a source of 42, cap 10 and a target of 260, pixels 20 to 129 take column 20 and 130 to 239
    // take column 21.
    return left + std::min(scale - 1, (d - left) * scale / std::max(1, dst - left - right));
}

// w and h are in pixels of the result, so callers multiply them by the scale, while the caps stay
// in points and are scaled in sourceIndex. Pixels are copied without smoothing.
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

// Repeats from the top left corner, cutting the last column and row of tiles where the size isn't
// a multiple. The source must not be empty, as its sides are used as divisors.
RgbaImage tile(const RgbaImage& src, int w, int h) {
    RgbaImage out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) std::copy(src.at(x % src.width, y % src.height), src.at(x % src.width, y % src.height) + 4, out.at(x, y));
    return out;
}

RgbaImage load(const std::string& name, int scale) {
    return dashboardArtReadImage(kUiBundle + (scale == 2 ? at2x(name) : name));
}

// Lays images out in rows. add only records places, and render draws once the full height is
// known. Set scale, width and face before the first add, which measures its label with the face.
struct Sheet {
    int scale = 1;
    int width = 0;
    struct Placed {
        std::string label;
        RgbaImage image;
        int x, y;
    };
    std::vector<Placed> placed;
    // 8 pixels is the margin, and x being back at 8 is also how the row is known to be empty;
    // newRow and add both compare with that number, so change them together.
    int x = 8, y = 8, rowHeight = 0;

    void newRow() {
        if (x == 8) return;
        x = 8;
        // Below the tallest image, 16 points are kept for the label and 8 for the gap to the next
        // row.
        y += rowHeight + 16 * scale + 8 * scale;
        rowHeight = 0;
    }
    // Not owned: contactSheet keeps the face alive for as long as the sheet is used.
    birdtools::FontFace* face = nullptr;
    int labelWidth(const std::string& label) {
        int pen = 0;
        std::string error;
        for (unsigned char c : label) {
            birdtools::Glyph glyph;
            // Characters that don't render add no width, matching render, which skips them as
            // well.
            if (face->render(c, {}, glyph, &error)) pen += glyph.advance;
        }
        return pen;
    }
    void add(const std::string& label, RgbaImage image) {
        // A label wider than its image sets the space taken, so neighbouring labels don't run into
        // each other. It has to be measured before the image is moved away below.
        int w = std::max(image.width, labelWidth(label));
        if (x + w + 8 > width && x > 8) newRow();
        placed.push_back({label, std::move(image), x, y});
        x += w + 12 * scale;
        // Reads the height from the stored copy because the parameter has been moved from.
        rowHeight = std::max(rowHeight, placed.back().image.height);
    }
    RgbaImage render(birdtools::FontFace& face) {
        // Closes the last row, so that y lies below its images and labels when the sheet's height
        // is taken from it.
        newRow();
        RgbaImage sheet(width, y + 8, birdtools::Rgb{0, 0, 0}, 255);
        // Over a game-like backdrop: the checkerboard shows transparency.
        for (int py = 0; py < sheet.height; ++py)
            for (int px = 0; px < sheet.width; ++px) {
                uint8_t v = ((px / (8 * scale) + py / (8 * scale)) % 2) ? 96 : 120;
                // Fills the three colour bytes only, leaving the backdrop's alpha at 255.
                std::fill(sheet.at(px, py), sheet.at(px, py) + 3, v);
            }
        std::string error;
        for (const Placed& p : placed) {
            dashboardArtBlend(sheet, p.image, p.x, p.y);
            int pen = p.x;
            for (unsigned char c : p.label) {
                birdtools::Glyph glyph;
                if (!face.render(c, {}, glyph, &error)) continue;
                // The label's baseline is 12 points under the image, and glyph.top lifts each
                // character from it. A character without pixels, such as a space, draws nothing
                // but still moves the pen.
                if (glyph.image.width > 0) dashboardArtBlend(sheet, glyph.image, pen + glyph.left, p.y + p.image.height + 12 * scale - glyph.top);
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
    // An empty image goes back to WritesTheContactSheet, whose width check then stops the test.
    if (!face) return {};
    EXPECT_TRUE(face->setPixelSize(10 * scale, &error)) << error;

    Sheet sheet;
    sheet.face = face.get();
    sheet.scale = scale;
    sheet.width = 1100 * scale;
    // Sections count up from 0, so -1 matches none of them and the first image counts as a new
    // group.
    int group = -1;
    for (const Listed& l : readList()) {
        if (!fs::is_regular_file(kUiBundle + l.name)) continue;
        // Each group of the list starts a row of its own.
        if (l.section != group) sheet.newRow();
        group = l.section;
        RgbaImage image = load(l.name, scale);
        int w = 0, h = 0;
        std::string label = l.name.substr(0, l.name.size() - 4);
        // A SHOW of "-" fails both tests, which leaves the image at its own size.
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
            // What is left between the two ends, in pixels. At zero or less no centre is drawn,
            // and the right end, placed from the right edge, may cover part of the left one.
            int middle = width * scale - left.width - right.width;
            dashboardArtBlend(badge, left, 0, 0);
            if (middle > 0) dashboardArtBlend(badge, stretch(centre, middle, centre.height, 0, 0, scale), left.width, 0);
            dashboardArtBlend(badge, right, width * scale - right.width, 0);
            sheet.add(std::string("badge ") + colour + " " + std::to_string(width), std::move(badge));
        }
    for (const char* frame : {"OFProfilePhotoFrame", "OFGameCenterProfileFrame"})
        for (const char* picture : {"OFProfileIconDefault", "OFProfileIconDefaultSelf"}) {
            RgbaImage f = load(std::string(frame) + ".png", scale);
            RgbaImage p = load(std::string(picture) + ".png", scale);
            RgbaImage both(f.width, f.height);
            dashboardArtBlend(both, p, 7 * scale, 5 * scale);
            // Comes to (42, 40) points: the picture's corner at (7, 5), plus its 50 points, less
            // the 1 point gap and the mark's own 14.
            dashboardArtBlend(both, load("OFProfilePictureFacebookIcon.png", scale), (7 + 50 - 1 - 14) * scale, (5 + 50 - 1 - 14) * scale);
            // The frame goes on last so that it lies over the edges of the picture and the mark.
            dashboardArtBlend(both, f, 0, 0);
            // Cuts off the 13 letters of "OFProfileIcon", leaving "Default" or "DefaultSelf"; both
            // frames therefore give the same pair of labels.
            sheet.add(std::string(picture).substr(13) + " in frame", std::move(both));
        }
    for (const char* picture : {"OFPlayerFrame", "OFPlayerFrameIPad"}) {
        RgbaImage f = load(std::string(picture) + ".png", scale);
        RgbaImage p = load("OFProfileIconDefaultSelf.png", scale);
        RgbaImage both(f.width, f.height);
        // The side of the frame's opening in points; the inset below is the opening's distance
        // from the frame's top left corner.
        int window = std::string(picture).ends_with("IPad") ? 52 : 38;
        int inset = std::string(picture).ends_with("IPad") ? 6 : 5;
        dashboardArtBlend(both, stretch(p, window * scale, window * scale, 0, 0, scale), inset * scale, inset * scale);
        dashboardArtBlend(both, f, 0, 0);
        sheet.add(std::string(picture) + " in use", std::move(both));
    }
    // A phone dashboard put together from the pieces: the bar, the player banner with
    // the framed picture, a list of cells (leading, even, odd, selected) inside the
    // content frame, a button pair and a badge.
    sheet.newRow();
    {
        // Takes points throughout. A width of 0 draws the image at its own size and ignores the
        // height and caps. Later calls cover earlier ones, so the order of the calls below is the
        // stacking order.
        auto put = [&](RgbaImage& dst, const std::string& name, int x, int y, int w, int h, int leftCap, int topCap) {
            RgbaImage image = load(name, scale);
            if (w > 0) image = stretch(image, w * scale, h * scale, leftCap, topCap, scale);
            dashboardArtBlend(dst, image, x * scale, y * scale);
        };
        RgbaImage phone(320 * scale, 440 * scale);
        put(phone, "OFNavBar.png", 0, 0, 320, 44, 5, 0);
        put(phone, "OFPlayerBanner.png", 0, 44, 320, 58, 10, 21);
        // 5 points in from the frame drawn next at (10, 49), the same inset as in the "in use"
        // samples above.
        put(phone, "OFProfileIconDefaultSelf.png", 15, 54, 38, 38, 0, 0);
        put(phone, "OFPlayerFrame.png", 10, 49, 0, 0, 0, 0);
        put(phone, "OFRivorPointsWhite.png", 280, 66, 0, 0, 0, 0);
        put(phone, "OFPlayerRivorPts.png", 268, 52, 2, 42, 0, 1);
        // The bar's 44 points and the banner's 58 end here; the content frame drawn last starts at
        // the same height.
        int y = 102;
        put(phone, "OFLeadingCellBackground.png", 0, y, 320, 50, 0, 0);
        y += 50;
        const char* rows[] = {"OFTableCellDefaultBackground.png", "OFTableCellDefaultBackgroundOdd.png",
                              "OFTableCellDefaultBackgroundSelected.png", "OFTableCellDefaultBackgroundOdd.png",
                              "OFTableCellDefaultBackground.png"};
        for (const char* row : rows) {
            put(phone, row, 0, y, 320, 44, 0, 0);
            put(phone, std::string(row).find("Selected") != std::string::npos ? "OFCheckBoxSelected.png" : "OFCheckBox.png",
                276, y + 9, 0, 0, 0, 0);
            y += 44;
        }
        // After the leading cell and five rows y is 102 + 50 + 5 * 44 = 372, so the pattern fills
        // the last 68 points.
        RgbaImage panel = tile(load("OFButtonPanelBackgroundPattern.png", scale), 320 * scale, (440 - y) * scale);
        dashboardArtBlend(phone, panel, 0, y * scale);
        put(phone, "OFButtonGreen.png", 20, y + 14, 130, 37, 10, 0);
        put(phone, "OFButtonRed.png", 170, y + 14, 130, 37, 10, 0);
        put(phone, "OFBadgeLeftRed.png", 128, y + 2, 0, 0, 0, 0);
        put(phone, "OFBadgeRightRed.png", 142, y + 2, 0, 0, 0, 0);
        // Drawn after the cells, panel and buttons so that its border lies over them; 338 is the
        // 440 of the screen less the 102 above.
        put(phone, "OFContentFrameBorder.png", 0, 102, 320, 338, 25, 25);
        sheet.add("phone dashboard", std::move(phone));

        // The large screen's: the shadow round it, the tab row, the rounded content
        // frame reaching the bottom, the ticker under it.
        RgbaImage pad(460 * scale, 360 * scale);
        put(pad, "OFDashboardShadow.png", 0, 0, 460, 360, 30, 30);
        RgbaImage grey(420 * scale, 40 * scale, birdtools::Rgb{233, 233, 233}, 255);
        dashboardArtBlend(pad, grey, 20 * scale, 64 * scale);
        put(pad, "OFNavBar.png", 20, 20, 420, 44, 5, 0);
        // Segments are 136 wide but only 134 apart, so they overlap by 2 points. Drawing from
        // right to left puts each one over its right-hand neighbour.
        for (int i : {2, 1, 0}) put(pad, "OFTabBarOverlappingSegmentIPad.png", 24 + 134 * i, 64, 136, 40, 27, 0);
        // Covers the middle tab at 24 + 134 = 158, and comes after the others so that both of its
        // edges show.
        put(pad, "OFTabBarOverlappingSegmentActiveIPad.png", 158, 64, 136, 40, 27, 0);
        RgbaImage white(420 * scale, 204 * scale, birdtools::Rgb{250, 251, 250}, 255);
        dashboardArtBlend(pad, white, 20 * scale, 104 * scale);
        put(pad, "OFLeadingCellBackground.png", 26, 112, 408, 50, 0, 0);
        put(pad, "OFTableCellDefaultBackground.png", 26, 162, 408, 44, 0, 0);
        put(pad, "OFTableCellDefaultBackgroundOdd.png", 26, 206, 408, 44, 0, 0);
        put(pad, "OFButtonGreenIPad.png", 60, 258, 150, 45, 10, 0);
        put(pad, "OFButtonRedIPad.png", 250, 258, 150, 45, 10, 0);
        put(pad, "OFContentFrameBorderRound.png", 20, 104, 420, 204, 25, 25);
        // Starts where the content area ends, 104 + 204 = 308, and its 390 points stop at 410,
        // where the close button begins.
        put(pad, "OFTickerBarIPad.png", 20, 308, 390, 28, 40, 0);
        put(pad, "OFTickerCloseIPad.png", 410, 308, 0, 0, 0, 0);
        sheet.add("large-screen dashboard", std::move(pad));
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
        // A rough lower bound that catches a sheet written with next to nothing on it.
        EXPECT_GT(fs::file_size(out), 10000u);
        // The copy in the source tree is replaced only on request and only at scale 1. The
        // variable just has to be set; its value isn't read.
        if (scale == 1 && std::getenv("BIRD_WRITE_REVIEW")) {
            ASSERT_TRUE(birdtools::writePng(kSource + "/tests/ui/review/dashboard-art.png", sheet, &error)) << error;
        }
    }
}

}  // namespace
