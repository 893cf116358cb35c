/*
 * Checks how a relative name becomes a full path and how a file's bytes reach memory. The path
 * tests share a scratch bundle in which c.png alone lacks an "-hd" twin, and they walk tables of
 * scale, input and expected output. Path lookup and suffix removal both read the global
 * ccContentScaleFactor, so each row sets it before its call. The loading test needs neither bundle
 * nor scale and works in a scratch folder of its own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Foundation/NSBundle.h"
#include "Foundation/NSException.h"
#include "Foundation/NSFileIO.h"
#include "Support/CCFileUtils.h"
#include "TestPaths.h"
#include "ccContentScale.h"

namespace {

// A bundle in a scratch folder; restores the main bundle and the scale after.
class FileUtilsTest : public testing::Test {
protected:
    // The old bundle path and scale are saved before anything can fail: a failed ASSERT leaves
    // SetUp early, yet googletest still runs TearDown, which needs both values.
    void SetUp() override {
        savedBundle_ = NSBundle::mainBundle()->resourcePath();
        savedScale_ = ccContentScaleFactor;
        for (const char* name : {"b.png", "b-hd.png", "c.png", "sheet.pvr.gz", "sheet-hd.pvr.gz", "a.pvr.ccz",
                                 "a-hd.pvr.ccz", "font.gz", "font-hd.gz", "map.ccz", "map-hd.ccz", "sub/d.png",
                                 "sub/d-hd.png", "plain", "plain-hd"}) {
            // Needed for "sub/d.png" and its twin; for the other names the parent is the scratch
            // folder itself.
            std::filesystem::create_directories(std::filesystem::path(dir_.file(name)).parent_path());
            ASSERT_TRUE(NSWriteFile(dir_.file(name), name, std::char_traits<char>::length(name)));
        }
        NSBundle::setMainBundlePath(dir_.path());
    }
    void TearDown() override {
        NSBundle::setMainBundlePath(savedBundle_);
        ccContentScaleFactor = savedScale_;
    }

    ScratchDir dir_;
    std::string savedBundle_;
    float savedScale_ = 1.0f;
};

TEST_F(FileUtilsTest, FullPathPicksTheHDVariantOnlyAtScale2WhenItExists) {
    const std::string d = dir_.path() + "/";
    struct Case {
        float scale;
        std::string in;
        std::string out;
    } cases[] = {
        {1.0f, "b.png", d + "b.png"},
        {2.0f, "b.png", d + "b-hd.png"},
        {2.0f, "c.png", d + "c.png"},                 // no c-hd.png
        {2.0f, "b-hd.png", d + "b-hd.png"},           // no second suffix
        {2.0f, "sheet.pvr.gz", d + "sheet-hd.pvr.gz"},
        {2.0f, "a.pvr.ccz", d + "a-hd.pvr.ccz"},
        {1.0f, "a.pvr.ccz", d + "a.pvr.ccz"},
        {2.0f, "font.gz", d + "font-hd.gz"},          // compressed, no inner extension
        {2.0f, "map.ccz", d + "map-hd.ccz"},
        {2.0f, "sub/d.png", d + "sub/d-hd.png"},
        {2.0f, "plain", d + "plain-hd"},              // no extension
        {2.0f, d + "b.png", d + "b-hd.png"},           // absolute: no bundle lookup
        {1.0f, d + "b.png", d + "b.png"},
        {2.0f, "missing.png", "missing.png"},         // not in the bundle: kept as given
        {1.5f, "b.png", d + "b.png"},                 // only exactly 2 picks "-hd"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in + " at " + std::to_string(c.scale));
        ccContentScaleFactor = c.scale;
        EXPECT_EQ(CCFileUtils::fullPathFromRelativePath(c.in), c.out);
    }
}

TEST_F(FileUtilsTest, EmptyPathAsserts) {
    try {
        CCFileUtils::fullPathFromRelativePath("");
        ADD_FAILURE() << "no assertion";
    } catch (const NSException& e) {
        EXPECT_EQ(e.reason(), "CCFileUtils: Invalid path");
        EXPECT_EQ(e.file(), "libs/GameEngine/libs/scene2d/Support/CCFileUtils");
    }
}

// Every trailing "-hd" of the file name goes, so "b-hd-hd.png" becomes "b.png", while the folder
// "x-hd" keeps its own.
TEST_F(FileUtilsTest, RemoveHDSuffixOnlyAtScale2AndOnlyInTheLastComponent) {
    struct Case {
        float scale;
        const char* in;
        const char* out;
    } cases[] = {
        {2.0f, "dir/b-hd.png", "dir/b.png"},
        {1.0f, "dir/b-hd.png", "dir/b-hd.png"},
        {2.0f, "b-hd.png", "b.png"},
        {2.0f, "/abs/b-hd.pvr.ccz", "/abs/b.pvr.ccz"},
        {2.0f, "x-hd/b-hd-hd.png", "x-hd/b.png"},
        {2.0f, "x-hd/b.png", "x-hd/b.png"},
        {2.0f, "b.png", "b.png"},
    };
    for (const auto& c : cases) {
        ccContentScaleFactor = c.scale;
        EXPECT_EQ(removeHDSuffixFromPath(c.in), c.out) << c.in << " at " << c.scale;
    }
}

TEST(ccLoadFileIntoMemory, ReadsWholeFilesAndFailsCleanly) {
    ScratchDir dir;
    // The literal is split because "\xff" would otherwise take the hex digits d, e and f into the
    // escape. The length 8 is given because the zero byte would end the string after "abc".
    const std::string bytes("abc\0\xff" "def", 8);
    ASSERT_TRUE(NSWriteFile(dir.file("data"), bytes.data(), bytes.size()));
    ASSERT_TRUE(NSWriteFile(dir.file("empty"), "", 0));

    unsigned char* buffer = nullptr;
    ASSERT_EQ(ccLoadFileIntoMemory(dir.file("data").c_str(), &buffer), 8);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 8), bytes);
    std::free(buffer);

    // An empty file gives length 0 with a buffer that is not null and must still be freed, which
    // tells it apart from a failure's -1 and null.
    buffer = nullptr;
    EXPECT_EQ(ccLoadFileIntoMemory(dir.file("empty").c_str(), &buffer), 0);
    EXPECT_NE(buffer, nullptr);
    std::free(buffer);

    for (const std::string& bad : {dir.file("missing"), dir.path()}) {
        // Starts from a non-null value, so that the null check below proves the call wrote to the
        // pointer. The second path is a folder, which exists but has no bytes to load.
        buffer = reinterpret_cast<unsigned char*>(&buffer);  // must be cleared
        EXPECT_EQ(ccLoadFileIntoMemory(bad.c_str(), &buffer), -1) << bad;
        EXPECT_EQ(buffer, nullptr);
    }

    EXPECT_THROW(ccLoadFileIntoMemory(dir.file("data").c_str(), nullptr), NSException);
}

}  // namespace
