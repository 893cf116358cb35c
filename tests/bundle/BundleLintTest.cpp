// The committed bundle, resources/, read the way the game reads it: every file the game
// names exists at both scales; the default sprite sheet has every frame at its size;
// fonts, particle files, the menu file, sounds, backgrounds and the deployment files
// keep the rules the game relies on. Also writes a contact sheet of every image into
// the build folder for review.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CCBMFontConfiguration.h"
#include "CCParticleSystemQuad.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "CCTexture2D.h"
#include "CCTextureCache.h"
#include "FontFace.h"
#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "RgbaImage.h"
#include "TextureTestSupport.h"
#include "ccContentScale.h"

namespace {

namespace fs = std::filesystem;
using birdtools::RgbaImage;

// The trailing slash matters: every helper here appends a bare file name straight onto this
// string.
const std::string kBundle = std::string(BIRD_SOURCE_DIR) + "/resources/";
const std::string kSheet = "gameEngineSpriteSheetDefault";
// The order is part of the rule: the menu test compares these names position by position with the
// entries of btnBird. Each name also builds file and frame names, so a new bird needs its three
// wing frames, a stand frame, previews at both scales and a new count in the menu test.
const std::vector<std::string> kBirds = {"kirby", "pablo", "pebbles", "houdini", "smoky", "burpy", "perky"};

bool exists(const std::string& name) { return fs::is_regular_file(kBundle + name); }

// "name.png" -> "name-hd.png".
std::string hd(const std::string& name) {
    // Only the last dot counts, so "back_l4.pvr" becomes "back_l4-hd.pvr". The name must contain a
    // dot: without one, the second substr throws std::out_of_range.
    size_t dot = name.rfind('.');
    return name.substr(0, dot) + "-hd" + name.substr(dot);
}

// Uses EXPECT because an ASSERT cannot appear in a function that returns a value. After a failed
// read the test is marked failed but goes on with whatever the image holds.
RgbaImage lintReadImage(const std::string& name) {
    RgbaImage image;
    std::string error;
    EXPECT_TRUE(birdtools::readPng(kBundle + name, image, &error)) << error;
    return image;
}

// May return null after recording the failure, so a caller that dereferences the result has to
// check it first. stringOf and intOf accept null.
NSDictionary* readPlist(const std::string& name) {
    NSDictionary* d = NSDictionary::dictionaryWithContentsOfFile(kBundle + name);
    EXPECT_NE(d, nullptr) << name << " is not a readable property list";
    return d;
}

// A null dictionary, a missing key and an empty string all come back as "". One empty() check
// therefore covers all three.
std::string stringOf(NSDictionary* d, const std::string& key) {
    NSString* s = d ? d->stringObjectForKey(key) : nullptr;
    return s ? s->string() : std::string();
}

// Null, missing and non-numeric values read as 0, so a check through this function only proves
// something when the expected value is not 0, as with 3, 6 and 255 below.
int intOf(NSDictionary* d, const std::string& key) {
    auto* n = d ? NSCast<NSNumber>(d->objectForKey(key)) : nullptr;
    return n ? n->intValue() : 0;
}

// Keeps empty parts, so the result has one part more than the text has separators: "a,,b" gives
// three, and an empty text gives one empty part, never zero.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(sep, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// Every frame the game takes from the default sheet, with its size in points where
// the game's geometry depends on it (0 = any).
std::map<std::string, CGSize> expectedFrames() {
    // Adds up to 63 names: 9 of any size, the whole spike, 10 spike slices, 12 for each of the
    // three frame numbers, and 7 standing birds.
    std::map<std::string, CGSize> frames;
    for (const char* name : {"bush1", "bush2", "tree", "coin", "star_empty", "pause", "x", "circle", "cannonBall"})
        frames[std::string(name) + ".png"] = {0, 0};
    // Ten slices of 31 points stack to exactly the 310 points of the whole spike, so the two sizes
    // have to change together.
    frames["spike.png"] = {52, 310};
    for (int i = 0; i < 10; ++i) frames["spike" + std::to_string(i) + ".png"] = {52, 31};
    for (int i = 0; i < 3; ++i) {
        frames["brokenSpike" + std::to_string(i) + ".png"] = {0, 0};
        frames["plane" + std::to_string(i) + ".png"] = {0, 0};
        for (const char* set : {"s", "b", "p"})
            frames[std::string("beak_") + set + "_" + std::to_string(i) + ".png"] = {48, 40};
        // Beaks and birds have the same 48 by 40 size, in the wing frames as in the standing pose
        // below.
        for (const std::string& bird : kBirds) frames["bird_" + bird + std::to_string(i) + ".png"] = {48, 40};
    }
    for (const std::string& bird : kBirds) frames["bird_" + bird + "_stand.png"] = {48, 40};
    return frames;
}

const std::vector<std::string> kEffects = {
    "click.wav",      "gravel1.wav",   "gravel2.wav",   "dg_plane22.wav", "belch06.wav",   "dg_hit.wav",
    "dg_rope.wav",    "timeslow.wav",  "timenormal.wav", "sp_flap2.wav",  "sp_rock.wav",   "bite.wav",
    "sp_fade3.wav",   "holdheight.mp3", "sp_appear.wav", "rustle.wav",    "stonebreak.mp3", "woom.wav",
    "shot.mp3"};

const std::vector<std::string> kParticleFiles = {"particleLeafs.plist", "particleTreeLeaf.plist",
                                                 "particleFeder.plist", "particleBurp.plist",
                                                 "particleGravel.plist"};

// Texts the game writes itself into its bitmap-font labels.
const std::vector<std::string> kGameTexts = {
    "Touch to begin!", "Touch on the right side to flap your wings!", "Crashed!", "Hit by the plane!",
    "Hit ground too hard!", "Connecting to store...", "In App Purchases are disabled on this device",
    "Can't connect to store", "Restoring purchases\n          Please Wait...", "You already own this item.",
    "Purchasing... Please wait...", "Price: $0.99", "0123456789",
    "Kirby, has the ability to automatically retain his height ", "Pablo, the time modifying master",
    "Pebbles, has the power to displace obstacles", "Houdini, the magician, knows how to make himself invisible",
    "Smoky, has a powerful explosion ability", "Burpy, the bully, has unbelievable burp power",
    "Perky, seek and destroy", "Fly 10000 meters with any bird without dying to get this one",
    "Fly 100000 meters in total with any bird to get this one, -5 meters left!", "Not unlockable!"};

// Points the main bundle at the committed resources, so the engine's loaders find files by bare
// name just as the helpers above do. Tests that need no textures or engine loaders use plain TEST
// instead.
class BundleLint : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        NSBundle::setMainBundlePath(kBundle);
    }
    // Cleans up in the reverse order of SetUp: this fixture's font configurations go first, then
    // the base class takes down its own state.
    void TearDown() override {
        purgeFontConfigurations();
        TextureTest::TearDown();
    }
};

TEST_F(BundleLint, EveryNamedFileExistsAtBothScales) {
    std::vector<std::string> images = {kSheet + ".png", "bush1.png", "bush2.png", "tutorial1.png", "tutorial2.png",
                                       "tutorial1-pad.png", "tutorial2-pad.png", "charmap.png", "buttonBack.png",
                                       "buttonShopHeader.png", "buttonRestore.png", "buttonBuy.png",
                                       "buttonQuillforge.png", "inAppBirdPack.png", "inAppBurpy.png",
                                       "inAppPerky.png", "inAppSeeds.png", "leaf.png", "feather.png", "puff.png",
                                       "gravel.png", "fps_images.png"};
    for (const std::string& bird : kBirds) images.push_back("bird_" + bird + "_preview.png");
    for (const std::string& f : std::vector<std::string>{"back_l4.pvr", "backPad_l4.pvr", kSheet + ".plist"})
        images.push_back(f);
    // Lists 1x names only; hd() derives the partner, so a file added here is required at both
    // scales.
    for (const std::string& f : images) {
        EXPECT_TRUE(exists(f)) << f;
        EXPECT_TRUE(exists(hd(f))) << hd(f);
    }
    for (const char* font : {"americanPurposeBig", "americanPurposeSmall", "markerfelt14", "menuFont",
                             "menuFontSmall"})
        for (const char* suffix : {".fnt", ".png", "-hd.fnt", "-hd.png"}) EXPECT_TRUE(exists(font + std::string(suffix)));
    // Sounds and particle files exist once, without an "-hd" partner, so they are kept out of the
    // loop over both scales.
    for (const std::string& f : kEffects) EXPECT_TRUE(exists(f)) << f;
    for (const std::string& f : kParticleFiles) EXPECT_TRUE(exists(f)) << f;
    for (const char* f : {"soundtrack.mp3", "menu.menudata", "Info.plist", "Deployment.plist", "OFGameCenter.plist",
                          "InAppProducts.plist", "Marker Felt.ttf"})
        EXPECT_TRUE(exists(f)) << f;

    // The "Marker Felt" face is a font FreeType opens.
    std::string error;
    auto face = birdtools::FontFace::open(kBundle + "Marker Felt.ttf", &error);
    ASSERT_NE(face, nullptr) << error;
    EXPECT_TRUE(face->hasCharacter('P'));

    // A shop row's status line (14 points of that face, from x 225) ends
    // before the row's Buy button (centred on x 420) begins.
    ASSERT_TRUE(face->setPixelSize(14, &error)) << error;
    // Half the button's width left of its centre. The 1x image is read, so its pixels count as
    // points: a button 60 wide would begin at 390 and leave 165 points for the text.
    const int buyLeft = 420 - lintReadImage("buttonBuy.png").width / 2;
    // The price here has one digit more than the one in kGameTexts, so the row is also measured
    // with a longer price.
    for (const char* line : {"You already own this item.", "Purchasing... Please wait...", "Price: $99.99"}) {
        int width = 0;
        for (const char* c = line; *c; ++c) {
            birdtools::Glyph glyph;
            // The cast keeps a char with its high bit set from turning into a negative character
            // code.
            ASSERT_TRUE(face->render(static_cast<uint8_t>(*c), {}, glyph, &error)) << error;
            // The line's width is the plain sum of the advances, with no kerning between pairs.
            width += glyph.advance;
        }
        EXPECT_LT(225 + width, buyLeft) << line;
    }
}

TEST_F(BundleLint, SpriteSheetHasEveryFrameAtItsSizeAtBothScales) {
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        // Has to be set before the sheet is loaded, because the scale decides whether the plain or
        // the "-hd" files are read.
        ccContentScaleFactor = scale;
        CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
        cache->addSpriteFramesWithFile(kSheet + ".plist");
        // The sheet's frames and a batch node on the sheet's image share one texture.
        CCTexture2D* page = CCTextureCache::sharedTextureCache()->addImage(kSheet + ".png");
        ASSERT_NE(page, nullptr);
        // A power of two shares no bit with the number below it: 1024 & 1023 is 0, while 1536 &
        // 1535 leaves 1024.
        EXPECT_EQ(page->pixelsWide() & (page->pixelsWide() - 1), 0u);
        EXPECT_EQ(page->pixelsHigh() & (page->pixelsHigh() - 1), 0u);
        for (const auto& [name, size] : expectedFrames()) {
            CCSpriteFrame* frame = cache->spriteFrameByName(name);
            ASSERT_NE(frame, nullptr) << name;
            // Compares pointers, not contents: a second copy of the same image would fail, since a
            // batch node can only draw sprites that use its own texture.
            EXPECT_EQ(frame->texture(), page) << name;
            // With no rotated frames, the width and height below can be compared directly, without
            // swapping them.
            EXPECT_FALSE(frame->rotated());
            CGRect r = frame->rectInPixels();
            EXPECT_LE(r.origin.x + r.size.width, page->pixelsWide()) << name;
            EXPECT_LE(r.origin.y + r.size.height, page->pixelsHigh()) << name;
            // A size of {0, 0} skips the size checks; the frame must still exist, share the page
            // and lie inside it.
            if (size.width > 0) {
                EXPECT_EQ(frame->rect().size.width, size.width) << name;
                EXPECT_EQ(frame->rect().size.height, size.height) << name;
                // Points stay the same while pixels grow: a spike slice is 31 points high at both
                // scales, but 31 pixels at scale 1 and 62 at scale 2.
                EXPECT_EQ(r.size.height, size.height * scale) << name;  // the "-hd" sheet at scale 2
            }
        }
        // Animations read numbered frames until the second gap: three wing frames per
        // bird, three beak frames per set, three propeller frames, ten spike slices.
        auto run = [&](const std::string& prefix) {
            // Misses are counted over the whole run, not in a row. With frames 0, 1 and 2 the loop
            // stops at 4 and finds 3; with only 0 and 2 it passes over 1, stops at 4 and finds 2.
            int found = 0, misses = 0;
            for (int i = 0; misses < 2; ++i) {
                if (cache->spriteFrameByName(prefix + std::to_string(i) + ".png")) ++found;
                else ++misses;
            }
            return found;
        };
        // An exact count, so a stray fourth wing frame fails as well as a missing one. The stand
        // frame is not counted, as its name has no number after the bird.
        for (const std::string& bird : kBirds) EXPECT_EQ(run("bird_" + bird), 3) << bird;
        for (const char* set : {"beak_s_", "beak_b_", "beak_p_"}) EXPECT_GE(run(set), 2) << set;
        EXPECT_GE(run("plane"), 2);
        EXPECT_EQ(run("spike"), 10);
        // Both caches are emptied so that the next pass loads the sheet again at its own scale
        // instead of getting this one's frames and texture back.
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        CCTextureCache::purgeSharedTextureCache();
    }
}

TEST_F(BundleLint, FontsHoldEveryCharacterTheGameWrites) {
    std::set<unsigned> needed;
    for (const std::string& text : kGameTexts)
        for (unsigned char c : text) {
            // The loop takes one byte as one character, which only holds for ASCII; a UTF-8
            // character outside it would be split into several wrong codes.
            ASSERT_LT(c, 128) << "a text outside ASCII: " << text;
            // A newline breaks the line in a label and is not drawn, so the fonts need no glyph
            // for it.
            if (c != '\n') needed.insert(c);
        }
    // Adds all 95 printable ASCII characters, space to tilde, so the fonts are checked for these
    // whichever of them the texts above use.
    for (unsigned c = 32; c < 127; ++c) needed.insert(c);
    for (float scale : {1.0f, 2.0f}) {
        ccContentScaleFactor = scale;
        for (const char* font : {"americanPurposeBig.fnt", "americanPurposeSmall.fnt", "markerfelt14.fnt",
                                 "menuFont.fnt", "menuFontSmall.fnt"}) {
            SCOPED_TRACE(std::string(font) + " at scale " + std::to_string(scale));
            // The same font name is loaded once per scale, so a configuration kept from the first
            // pass must not answer for the second.
            purgeFontConfigurations();
            CCBMFontConfiguration* config = loadFontConfiguration(font);
            ASSERT_NE(config, nullptr);
            // The line height is in pixels of the loaded file, so the limit doubles with the
            // scale: above 8 at scale 1, above 16 at scale 2.
            EXPECT_GT(config->commonHeight(), 8u * scale);
            // exists() adds the bundle path itself, so any folder is cut off first. A bare name
            // also works: rfind gives npos, and npos + 1 wraps to 0.
            EXPECT_TRUE(exists(config->atlasName().substr(config->atlasName().rfind('/') + 1)));
            for (unsigned c : needed) {
                const BMFontDef& def = config->fontDef(c);
                // Comparing the ID with the code asked for shows that the entry really belongs to
                // this character.
                EXPECT_EQ(def.charID, c) << "no glyph for '" << char(c) << "'";
                // Holds for the space too: it has nothing to draw but must still move the pen, or
                // words would run together.
                EXPECT_GT(def.xAdvance, 0) << "'" << char(c) << "'";
            }
        }
    }
}

TEST_F(BundleLint, ParticleFilesLoadWithTheirTexturesAndCounts) {
    struct Expect {
        const char* file;
        // A lower limit, not an exact count, so an effect may be made denser without touching the
        // test.
        unsigned minParticles;
        bool continuous;
    };
    for (float scale : {1.0f, 2.0f}) {
        ccContentScaleFactor = scale;
        for (const Expect& e : {Expect{"particleLeafs.plist", 20, true}, Expect{"particleTreeLeaf.plist", 10, false},
                                Expect{"particleFeder.plist", 40, false}, Expect{"particleBurp.plist", 10, false},
                                Expect{"particleGravel.plist", 10, false}}) {
            SCOPED_TRACE(std::string(e.file) + " at scale " + std::to_string(scale));
            CCParticleSystemQuad* p = CCParticleSystemQuad::particleWithFile(e.file);
            ASSERT_NE(p, nullptr);
            EXPECT_NE(p->texture(), nullptr);
            EXPECT_GE(p->totalParticles(), e.minParticles);
            if (e.continuous) {
                // In cocos2d a duration of -1 means the system emits until it is stopped; the
                // one-shot effects need a positive time instead.
                EXPECT_EQ(p->duration(), -1.0f);
            }
            else EXPECT_GT(p->duration(), 0.0f);
            EXPECT_GT(p->emissionRate(), 0.0f);
        }
        // The particle textures are dropped so that the next scale loads its own.
        CCTextureCache::purgeSharedTextureCache();
    }
}

TEST_F(BundleLint, MenuFileHasTheSevenScreensAndWhatTheyBind) {
    NSDictionary* root = readPlist("menu.menudata");
    ASSERT_NE(root, nullptr);
    auto* file = NSCast<NSDictionary>(root->objectForKey("children"));
    ASSERT_NE(file, nullptr);
    auto* scenes = NSCast<NSArray>(file->objectForKey("children"));
    ASSERT_NE(scenes, nullptr);
    // Layer name, then element name, then the element's dictionary. Names are the only keys, so of
    // two elements with the same name in one layer the later replaces the earlier.
    std::map<std::string, std::map<std::string, NSDictionary*>> layers;
    for (unsigned s = 0; s < scenes->count(); ++s) {
        auto* scene = NSCast<NSDictionary>(scenes->objectAtIndex(s));
        auto* list = scene ? NSCast<NSArray>(scene->objectForKey("children")) : nullptr;
        // Each scene must have a list of layers, whereas a layer without a list of elements is
        // accepted further down.
        ASSERT_NE(list, nullptr);
        for (unsigned l = 0; l < list->count(); ++l) {
            auto* layer = NSCast<NSDictionary>(list->objectAtIndex(l));
            ASSERT_NE(layer, nullptr);
            // Indexing creates the entry even if the layer has no elements, so an empty screen
            // such as LrMoreGames may be still counts as present.
            auto& elements = layers[stringOf(layer, "Name")];
            auto* children = NSCast<NSArray>(layer->objectForKey("children"));
            for (unsigned i = 0; children && i < children->count(); ++i) {
                auto* element = NSCast<NSDictionary>(children->objectAtIndex(i));
                ASSERT_NE(element, nullptr);
                elements[stringOf(element, "Name")] = element;
            }
        }
    }
    const std::map<std::string, std::vector<std::string>> required = {
        {"LrMenu", {"btnNewGame", "btnOptions", "btnShop", "btnTutorial", "btnMoreGames", "btnAchievements"}},
        {"LrOptions", {"btnSound", "btnMusic", "btnBack"}},
        {"LrPause", {"btnResume", "btnBack"}},
        {"LrMoreGames", {}},
        {"LrShop", {"lbConnectionState"}},
        {"LrGameMode", {"btnPlay", "btnShop", "btnBird", "btnDifficulty", "lblText", "spBird"}},
        {"LrSummary", {"lbMessage", "lbScoreVal", "lbBestVal", "btnMain", "btnHighscore", "btnRetry"}}};
    // Equal sizes, together with finding each required name below, mean that the file has exactly
    // these layers and no extra one. Extra elements within a layer are allowed.
    EXPECT_EQ(layers.size(), required.size());
    for (const auto& [layer, names] : required) {
        ASSERT_TRUE(layers.count(layer)) << layer;
        for (const std::string& name : names) EXPECT_TRUE(layers[layer].count(name)) << layer << "." << name;
    }
    // "Type" and "type" are two different keys: the first holds a word such as "Sprite" or
    // "Button", the second a number. Indexing a missing element gives null, which reads as "" or 0
    // and fails the check without a crash.
    EXPECT_EQ(stringOf(layers["LrMenu"]["btnMoreGames"], "Type"), "Sprite");
    EXPECT_EQ(intOf(layers["LrMenu"]["btnAchievements"], "type"), 3) << "the button that opens the achievements";
    EXPECT_EQ(stringOf(layers["LrGameMode"]["spBird"], "Type"), "Sprite");
    EXPECT_EQ(stringOf(layers["LrGameMode"]["lblText"], "Type"), "Label");

    // List switches: seven birds, four caves, two entries for each option.
    const std::map<std::string, size_t> lists = {
        {"LrGameMode.btnBird", 7}, {"LrGameMode.btnDifficulty", 4}, {"LrOptions.btnSound", 2}, {"LrOptions.btnMusic", 2}};
    for (const auto& [path, count] : lists) {
        // Splits the path at its dot: "LrGameMode.btnBird" looks up layer LrGameMode, then element
        // btnBird.
        NSDictionary* e = layers[path.substr(0, path.find('.'))][path.substr(path.find('.') + 1)];
        EXPECT_EQ(intOf(e, "type"), 6) << path;
        // The entries are one comma-separated caption, so seven birds need six commas; a trailing
        // comma would count as an eighth, empty entry.
        EXPECT_EQ(split(stringOf(e, "caption"), ',').size(), count) << path;
    }
    std::vector<std::string> birds = split(stringOf(layers["LrGameMode"]["btnBird"], "caption"), ',');
    // Bounded by both lists, so a caption with too few birds, already reported above, is not read
    // past its end.
    for (size_t i = 0; i < kBirds.size() && i < birds.size(); ++i) {
        std::string lower = birds[i];
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        EXPECT_EQ(lower, kBirds[i]);
    }

    // Every node is fully opaque, every button clicks, and every file named exists at both scales.
    for (auto& [layer, elements] : layers)
        for (auto& [name, e] : elements) {
            SCOPED_TRACE(layer + "." + name);
            // An element without an opacity key reads as 0 and fails here, so the value has to be
            // written out in the file.
            EXPECT_EQ(intOf(e, "opacity"), 255);
            std::string type = stringOf(e, "Type");
            if (type == "Button") {
                EXPECT_EQ(stringOf(e, "audioClick"), "click.wav");
            }
            for (const char* key : {"image", "font"}) {
                std::string f = stringOf(e, key);
                // Neither key is required of an element; only names that are given are checked.
                if (f.empty()) continue;
                EXPECT_TRUE(exists(f)) << f;
                EXPECT_TRUE(exists(hd(f))) << hd(f);
            }
        }

    // The preview element is the size of every bird's preview, at both scales.
    std::string preview = stringOf(layers["LrGameMode"]["spBird"], "image");
    for (const std::string& name : {preview, hd(preview)}) {
        RgbaImage element = lintReadImage(name);
        for (const std::string& bird : kBirds) {
            // The bird's file follows the scale of the element image being compared, so 1x is
            // measured against 1x and "-hd" against "-hd".
            std::string file = "bird_" + bird + "_preview" + (name == preview ? ".png" : "-hd.png");
            RgbaImage image = lintReadImage(file);
            EXPECT_EQ(image.width, element.width) << file;
            EXPECT_EQ(image.height, element.height) << file;
        }
    }
}

// Samples of a sound file as libsndfile decodes it.
struct Decoded {
    // Zeroed because libsndfile wants the format field to be 0 when a file is opened for reading.
    SF_INFO info{};
    std::vector<short> samples;
};

Decoded decode(const std::string& name) {
    Decoded d;
    SNDFILE* f = sf_open((kBundle + name).c_str(), SFM_READ, &d.info);
    EXPECT_NE(f, nullptr) << name << ": " << sf_strerror(nullptr);
    // The empty result then fails the caller's sample-count ASSERT, so no test indexes into
    // missing samples.
    if (!f) return d;
    d.samples.resize(static_cast<size_t>(d.info.frames * d.info.channels));
    // A frame is one sample per channel, so the buffer is first sized for frames times channels,
    // then cut to the number of samples really read.
    d.samples.resize(static_cast<size_t>(sf_read_short(f, d.samples.data(), static_cast<sf_count_t>(d.samples.size()))));
    sf_close(f);
    return d;
}

TEST(BundleSounds, EffectsAndMusicDecodeAndLoopsHaveNoSeam) {
    for (const std::string& name : kEffects) {
        SCOPED_TRACE(name);
        Decoded d = decode(name);
        EXPECT_EQ(d.info.channels, 1);  // the game pans its effects
        if (name.ends_with(".wav")) {
            EXPECT_EQ(d.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        }
        ASSERT_GT(d.samples.size(), 100u);
        int peak = 0;
        // Widened to int before abs, since the lowest sample, -32768, has no positive partner in a
        // short. Its peak of 32768 also fails the clipping check below.
        for (short s : d.samples) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 8000);   // audible
        EXPECT_LT(peak, 32767);  // not clipped
    }
    // The looping engine and hold sounds: the jump from the last sample back to the first
    // is no bigger than the sound's own steps.
    for (const char* name : {"dg_plane22.wav", "holdheight.mp3", "soundtrack.mp3"}) {
        SCOPED_TRACE(name);
        Decoded d = decode(name);
        ASSERT_GT(d.samples.size(), 1000u);
        int largestStep = 0;
        for (size_t i = 1; i < d.samples.size(); ++i)
            largestStep = std::max(largestStep, std::abs(d.samples[i] - d.samples[i - 1]));
        int seam = std::abs(d.samples.front() - d.samples.back());
        // With a last sample of 500 and a first of 100 the seam is 400, which passes if the sound
        // itself somewhere steps by at least 336. The 64 keeps very smooth sounds from failing on
        // an inaudible jump.
        EXPECT_LE(seam, largestStep + 64) << "a click where the sound loops";
    }
    Decoded music = decode("soundtrack.mp3");
    // Frames count each moment once whatever the number of channels, so this is the playing time:
    // 2,646,000 frames at 44,100 Hz are 60 seconds.
    double seconds = double(music.info.frames) / music.info.samplerate;
    EXPECT_GT(seconds, 45.0);
    EXPECT_LT(seconds, 75.0);
}

// The PVR header's fields, little-endian 32-bit.
std::vector<uint32_t> pvrHeader(const std::string& name) {
    std::ifstream in(kBundle + name, std::ios::binary);
    // Thirteen fields of four bytes make the 52-byte header that the size check and decodePvr565
    // skip. The code below uses field 1 as height, 2 as width, the low byte of 4 as pixel type,
    // and 5 as data size.
    std::vector<uint32_t> h(13);
    for (uint32_t& v : h) {
        // Cleared for each field, so a missing or short file gives zeros, which the tag check in
        // the background test rejects.
        uint8_t b[4] = {};
        in.read(reinterpret_cast<char*>(b), 4);
        // The top byte is cast first: promoted to a signed int, a value of 128 or more would be
        // shifted into the sign bit.
        v = b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24;
    }
    return h;
}

TEST_F(BundleLint, BackgroundsAreUncompressedPvrsCoveringTheScreen) {
    struct Expect {
        const char* file;
        float scale;
        float coverWidth, coverHeight;  // the device's screen, points
    };
    for (const Expect& e : {Expect{"back_l4.pvr", 1, 480, 320}, Expect{"back_l4.pvr", 2, 480, 320},
                            Expect{"backPad_l4.pvr", 1, 512, 384}, Expect{"backPad_l4.pvr", 2, 512, 384}}) {
        SCOPED_TRACE(std::string(e.file) + " at scale " + std::to_string(e.scale));
        std::string file = e.scale == 2 ? hd(e.file) : e.file;
        std::vector<uint32_t> h = pvrHeader(file);
        // Read low byte first, this is the byte sequence 50 56 52 21, the letters "PVR!".
        EXPECT_EQ(h[11], 0x21525650u);
        uint32_t type = h[4] & 0xFF;
        EXPECT_TRUE(type == 0x12 || type == 0x13) << "RGBA8888 or RGB565";
        // The data must be exactly one uncompressed level: 512 by 512 at two bytes a pixel is
        // 524288 bytes. Smaller mipmap levels in the file would make the size differ.
        EXPECT_EQ(h[5], h[1] * h[2] * (type == 0x12 ? 4 : 2));
        EXPECT_EQ(fs::file_size(kBundle + file), 52 + h[5]);

        ccContentScaleFactor = e.scale;
        // Asks for the 1x name at both scales and leaves the choice of file to the loader; the
        // width check below, against the header of the expected file, shows that it took the right
        // one.
        CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(e.file);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->pixelsWide(), h[2]);
        // The limits are in points, so at scale 2 a width of 480 takes at least 960 pixels.
        EXPECT_GE(texture->contentSize().width, e.coverWidth);
        EXPECT_GE(texture->contentSize().height, e.coverHeight);
        // The next case may use the same name at another scale, so the texture must not stay in
        // the cache.
        CCTextureCache::purgeSharedTextureCache();
    }
}

TEST(BundleFiles, DeploymentStoreAndGameCenterFiles) {
    NSDictionary* info = readPlist("Info.plist");
    for (const char* key : {"CFBundleVersion", "CFBundleShortVersionString", "CFBundleIdentifier", "CFBundleName",
                            "CFBundleDisplayName"})
        EXPECT_FALSE(stringOf(info, key).empty()) << key;

    auto* boards = NSCast<NSDictionary>(readPlist("OFGameCenter.plist")->objectForKey("Leaderboards"));
    ASSERT_NE(boards, nullptr);
    for (const char* id : {"834956", "741557", "741567", "741577"}) EXPECT_FALSE(stringOf(boards, id).empty()) << id;

    auto* products = NSCast<NSArray>(readPlist("InAppProducts.plist")->objectForKey("Products"));
    ASSERT_NE(products, nullptr);
    // Collected first and checked afterwards, so the order of products does not matter and further
    // products are allowed.
    std::set<std::string> ids;
    for (unsigned i = 0; i < products->count(); ++i) {
        auto* p = NSCast<NSDictionary>(products->objectAtIndex(i));
        ids.insert(stringOf(p, "ProductIdentifier"));
        EXPECT_FALSE(stringOf(p, "LocalizedTitle").empty());
        EXPECT_FALSE(stringOf(p, "Price").empty());
    }
    // Each product is needed under a short and a prefixed identifier. The prefixed seed pack also
    // ends in FIX, so the long form cannot simply be built from the short one.
    for (const char* id : {"UnlockAllBirds", "Burpy", "Perky", "SeedPack5", "com.studio.BirdGameHD.UnlockAllBirds",
                           "com.studio.BirdGameHD.Burpy", "com.studio.BirdGameHD.Perky",
                           "com.studio.BirdGameHD.SeedPack5FIX"})
        EXPECT_TRUE(ids.count(id)) << id;

    NSDictionary* deploy = readPlist("Deployment.plist");
    for (const char* key : {"StoreIdPhone", "StoreIdPad", "ReviewURLTemplate", "SocialProductKey",
                            "SocialProductSecret", "NewsFeedURL"})
        EXPECT_FALSE(stringOf(deploy, key).empty()) << key;
    // The template has to contain the text APP_ID, the place for the application's own ID.
    EXPECT_NE(stringOf(deploy, "ReviewURLTemplate").find("APP_ID"), std::string::npos);
    auto* rows = NSCast<NSArray>(deploy->objectForKey("MoreGames"));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->count(), 11u);
    for (unsigned i = 0; i < rows->count(); ++i) {
        auto* row = NSCast<NSDictionary>(rows->objectAtIndex(i));
        // Rows name their image without an extension, so both file names are built here rather
        // than with hd().
        std::string image = stringOf(row, "image");
        EXPECT_TRUE(exists(image + ".png") && exists(image + "-hd.png")) << image;
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // test for the prefix.
        EXPECT_EQ(stringOf(row, "url").rfind("https://", 0), 0u);
        EXPECT_FALSE(stringOf(row, "title").empty());
    }
}

// ---- The contact sheet ---------------------------------------------------------------------

// An RGB565 PVR as an image.
RgbaImage decodePvr565(const std::string& name) {
    std::vector<uint32_t> h = pvrHeader(name);
    // The header stores height before width, so the two fields are swapped here.
    RgbaImage image{int(h[2]), int(h[1])};
    std::ifstream in(kBundle + name, std::ios::binary);
    in.seekg(52);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint8_t b[2] = {};
            in.read(reinterpret_cast<char*>(b), 2);
            unsigned v = b[0] | b[1] << 8;
            uint8_t* p = image.at(x, y);
            // Stretches each channel to the full 0 to 255: a red of 31 gives 255 and 16 gives 131.
            // Green has six bits, hence 63 as its largest value.
            p[0] = uint8_t((v >> 11) * 255 / 31);
            p[1] = uint8_t(((v >> 5) & 63) * 255 / 63);
            p[2] = uint8_t((v & 31) * 255 / 31);
            p[3] = 255;
        }
    return image;
}

// Draws src over dst with src's alpha, its top left corner at (ox, oy). Pixels outside dst are
// skipped, so negative or overhanging positions are allowed.
void lintBlend(RgbaImage& dst, const RgbaImage& src, int ox, int oy) {
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            int dx = ox + x, dy = oy + y;
            if (dx < 0 || dy < 0 || dx >= dst.width || dy >= dst.height) continue;
            const uint8_t* s = src.at(x, y);
            uint8_t* d = dst.at(dx, dy);
            // A value of 200 at alpha 128 over 100 gives (25600 + 12700) / 255 = 150. The target's
            // own alpha is left as it was.
            for (int c = 0; c < 3; ++c) d[c] = uint8_t((s[c] * s[3] + d[c] * (255 - s[3])) / 255);
        }
}

// Every 1x image of the bundle, as the game would show it, over a checkerboard, with
// its file name below it.
TEST(BundleContactSheet, WritesEveryImageIntoOnePicture) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kBundle)) {
        std::string n = entry.path().filename().string();
        bool image = n.ends_with(".png") || n.ends_with(".pvr");
        // The "-hd" partners are left out, so each picture appears once.
        if (image && n.find("-hd.") == std::string::npos) names.push_back(n);
    }
    // A directory iterator promises no order; sorting keeps the sheet's layout the same from run
    // to run.
    std::sort(names.begin(), names.end());
    ASSERT_FALSE(names.empty());

    std::string error;
    auto face = birdtools::FontFace::open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &error);
    ASSERT_NE(face, nullptr) << error;
    ASSERT_TRUE(face->setPixelSize(11, &error)) << error;

    const int width = 1100, gap = 8, labelHeight = 16;
    struct Placed {
        std::string name;
        RgbaImage image;
        int x, y;
    };
    std::vector<Placed> placed;
    // Fills rows from left to right; x and y are the corner of the next picture, and rowHeight is
    // the tallest one in the row so far.
    int x = gap, y = gap, rowHeight = 0;
    for (const std::string& n : names) {
        RgbaImage image = n.ends_with(".pvr") ? decodePvr565(n) : lintReadImage(n);
        // At x 700 a picture 480 wide would reach 1188 with its gap, past 1100, so it starts a new
        // row. The second condition keeps a picture too wide for any row from leaving an empty row
        // above it.
        if (x + image.width + gap > width && x > gap) {
            x = gap;
            y += rowHeight + labelHeight + gap;
            rowHeight = 0;
        }
        placed.push_back({n, image, x, y});
        // Every picture takes at least 90 pixels of width, which leaves room for the label under a
        // small one.
        x += std::max(image.width, 90) + gap;
        rowHeight = std::max(rowHeight, image.height);
    }
    // Can only be created after the layout loop, which settles the height: the last row's top, its
    // tallest picture, its label and a gap.
    RgbaImage sheet(width, y + rowHeight + labelHeight + gap, birdtools::Rgb{0, 0, 0}, 255);
    for (int py = 0; py < sheet.height; ++py)
        for (int px = 0; px < sheet.width; ++px) {
            uint8_t v = ((px / 8 + py / 8) % 2) ? 96 : 120;
            // Fills only the three colour channels; the alpha stays at the 255 the sheet was
            // created with.
            std::fill(sheet.at(px, py), sheet.at(px, py) + 3, v);
        }
    for (const Placed& p : placed) {
        lintBlend(sheet, p.image, p.x, p.y);
        int pen = p.x;
        for (unsigned char c : p.name) {
            birdtools::Glyph glyph;
            if (!face->render(c, {}, glyph, &error)) continue;
            // A glyph such as the space has no image but still moves the pen below.
            if (glyph.image.width > 0) {
                // The label's baseline lies 12 pixels below the picture, and glyph.top is the
                // glyph's height above it: a glyph with a top of 9 starts 3 pixels under the
                // picture.
                lintBlend(sheet, glyph.image, pen + glyph.left, p.y + p.image.height + 12 - glyph.top);
            }
            pen += glyph.advance;
        }
    }
    std::string out = std::string(BIRD_BINARY_DIR) + "/bundle-contact-sheet.png";
    ASSERT_TRUE(birdtools::writePng(out, sheet, &error)) << error;
    EXPECT_TRUE(fs::file_size(out) > 10000);
}

}  // namespace
