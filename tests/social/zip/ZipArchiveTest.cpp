/*
 * Packs and unpacks archives through OFZipArchive and checks the outcome on disk. Input comes from
 * the test server's zip builder or, in one test, from the wrapper's own writer, whose output is
 * also read with plain minizip. The fixture's unzip runs the needed order of delegate, open,
 * unpack and close, and the delegate Answering settles overwrite questions and collects error
 * messages. The refusal tests look at the files left behind as well as the result, since an unpack
 * that fails may already have written its earlier entries.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unzip.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Foundation/NSDate.h"
#include "Foundation/NSFileManager.h"
#include "OFZipArchive.h"
#include "OFZipArchiveDelegate.h"
#include "TestPaths.h"
#include "WebUITestServer.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every file under a folder, relative, sorted.
std::vector<std::string> filesUnder(const std::string& root) {
    std::vector<std::string> out;
    // With the error code, a missing folder gives an empty list instead of an exception. Folders
    // are left out, so an empty one does not show.
    std::error_code ec;
    for (auto& e : fs::recursive_directory_iterator(root, ec))
        if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).string());
    std::sort(out.begin(), out.end());
    return out;
}

// Says it handles both calls, so that the archive asks it before replacing a file and hands it
// error messages; the tests read them from asked and errors.
class Answering : public NSObject, public OFZipArchiveDelegate {
    NS_CLASS(Answering, NSObject)
public:
    bool answer = true;
    std::vector<std::string> asked, errors;
    bool respondsToOverWriteOperation() const override { return true; }
    bool respondsToErrorMessage() const override { return true; }
    bool OverWriteOperation(const std::string& path) override {
        asked.push_back(path);
        return answer;
    }
    void ErrorMessage(const std::string& m) override { errors.push_back(m); }
};
NS_IMPLEMENT_CLASS(Answering, NSObject)

struct ZipFixture : ::testing::Test {
    ScratchDir dir;
    std::string archive(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& name = "a.zip") {
        std::string path = dir.path() + "/" + name;
        writeFile(path, WebUITestServer::buildZip(entries));
        return path;
    }
    bool unzip(const std::string& zip, const std::string& to, bool overWrite = true, NSObject* delegate = nullptr) {
        OFZipArchive* z = NSCreate<OFZipArchive>();
        z->setDelegate(delegate);
        if (!z->UnzipOpenFile(zip)) return false;
        // The result is kept before closing, and the close must succeed even after a failed
        // unpack.
        bool ok = z->UnzipFileTo(to, overWrite);
        EXPECT_TRUE(z->UnzipCloseFile());
        return ok;
    }
};

TEST_F(ZipFixture, WrittenArchiveReadsBackThroughMinizipWithEveryCRC) {
    writeFile(dir.path() + "/src/one.txt", "first file");
    std::string big(200000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919) % 251);
    writeFile(dir.path() + "/src/big.bin", big);
    writeFile(dir.path() + "/src/empty", "");
    // Debian's minizip is built without encryption, so only plain entries
    // can be read back.
    for (const char* password : {""}) {
        std::string zip = dir.path() + "/out" + password + ".zip";
        OFZipArchive* z = NSCreate<OFZipArchive>();
        ASSERT_TRUE(*password ? z->CreateZipFile2(zip, password) : z->CreateZipFile2(zip));
        EXPECT_TRUE(z->addFileToZip(dir.path() + "/src/one.txt", "one.txt"));
        EXPECT_TRUE(z->addFileToZip(dir.path() + "/src/big.bin", "nested/big.bin"));
        EXPECT_TRUE(z->addFileToZip(dir.path() + "/src/empty", "empty"));
        // A source that is missing fails this call alone: the close still succeeds and three
        // entries are found.
        EXPECT_FALSE(z->addFileToZip(dir.path() + "/src/missing", "missing"));
        EXPECT_TRUE(z->CloseZipFile2());
        EXPECT_FALSE(z->addFileToZip(dir.path() + "/src/one.txt", "late"));

        std::map<std::string, std::string> expected = {{"one.txt", "first file"}, {"nested/big.bin", big}, {"empty", ""}};
        unzFile uf = unzOpen(zip.c_str());
        ASSERT_NE(uf, nullptr) << password;
        int seen = 0;
        for (int rc = unzGoToFirstFile(uf); rc == UNZ_OK; rc = unzGoToNextFile(uf), ++seen) {
            char name[256];
            unz_file_info info{};
            ASSERT_EQ(unzGetCurrentFileInfo(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
            EXPECT_EQ(info.compression_method, static_cast<uLong>(Z_DEFLATED));
            ASSERT_EQ(*password ? unzOpenCurrentFilePassword(uf, password) : unzOpenCurrentFile(uf), UNZ_OK);
            std::string content;
            char buf[4096];
            // The read returns 0 at the end and a negative number on error, and both end the loop.
            // A wrong CRC shows only in the close that follows, once the whole entry has been
            // read.
            for (int n; (n = unzReadCurrentFile(uf, buf, sizeof buf)) > 0;) content.append(buf, static_cast<size_t>(n));
            EXPECT_EQ(unzCloseCurrentFile(uf), UNZ_OK) << name << ": CRC";
            EXPECT_EQ(content, expected[name]) << name;
        }
        EXPECT_EQ(seen, 3);
        unzClose(uf);

        // And back through the wrapper, password and all.
        OFZipArchive* r = NSCreate<OFZipArchive>();
        ASSERT_TRUE(*password ? r->UnzipOpenFile(zip, password) : r->UnzipOpenFile(zip));
        std::string to = dir.path() + "/back" + password;
        EXPECT_TRUE(r->UnzipFileTo(to, true));
        r->UnzipCloseFile();
        EXPECT_EQ(readFile(to + "/nested/big.bin"), big);
        EXPECT_EQ(readFile(to + "/one.txt"), "first file");
    }
}

TEST_F(ZipFixture, MinizipArchiveUnpacksWithBackslashFoldersAndEntryDates) {
    std::string zip = archive({{"top.txt", "T"}, {"dir\\sub\\inner.txt", "I"}, {"folder/", ""}, {"folder/x.txt", "X"}});
    std::string to = dir.path() + "/out";
    ASSERT_TRUE(unzip(zip, to));
    // Backslashes in a name count as folder separators, and the entry ending in a slash makes a
    // folder, which the list of files leaves out.
    EXPECT_EQ(filesUnder(to), (std::vector<std::string>{"dir/sub/inner.txt", "folder/x.txt", "top.txt"}));
    EXPECT_EQ(readFile(to + "/dir/sub/inner.txt"), "I");
    // The entry's date (2024-06-01 12:00:00) becomes the file's.
    struct stat st {};
    ASSERT_EQ(stat((to + "/top.txt").c_str(), &st), 0);
    // The stored date has no zone and is taken as UTC: 1717200000 is that day's midnight, and 12
    // hours add 43200.
    EXPECT_EQ(st.st_mtime, 1717243200);
    EXPECT_DOUBLE_EQ(OFZipArchive::Date1980()->timeIntervalSince1970(), 315532800.0);
}

TEST_F(ZipFixture, OverwriteQuestionIsObeyed) {
    std::string zip = archive({{"f.txt", "new"}});
    struct Case {
        bool overWrite;
        int delegate;  // 0 none, 1 answers NO, 2 answers YES
        const char* expected;
        bool asked;
    } cases[] = {{false, 1, "old", true}, {false, 2, "new", true}, {false, 0, "new", false}, {true, 1, "new", false}};
    // Without a delegate there is nobody to ask, and the file is replaced. With overWrite set the
    // question is not put at all, even to a delegate that would answer no. Keeping the old file is
    // no failure, so the unpack returns true in all four cases.
    for (const Case& c : cases) {
        std::string to = dir.path() + "/o" + std::to_string(&c - cases);
        writeFile(to + "/f.txt", "old");
        Answering* d = c.delegate ? NSCreate<Answering>() : nullptr;
        if (d) d->answer = c.delegate == 2;
        EXPECT_TRUE(unzip(zip, to, c.overWrite, d));
        EXPECT_EQ(readFile(to + "/f.txt"), c.expected) << (&c - cases);
        if (d) {
            EXPECT_EQ(d->asked.size(), c.asked ? 1u : 0u) << (&c - cases);
        }
    }
}

TEST_F(ZipFixture, EntriesLeavingTheFolderAreRefusedAndNothingIsWrittenOutside) {
    std::string outside = dir.path() + "/outside";
    fs::create_directories(outside + "/target");
    std::string absolute = outside + "/absolute.txt";
    for (std::string name : {std::string("../x"), std::string("a/../../x"), std::string("..\\x"), std::string("sub\\..\\..\\x"),
                             absolute, std::string("/x-at-root"), std::string("C:x"), std::string("..")}) {
        // The good entry goes first, so it is written before the bad name is met; the exact list
        // then shows that it alone arrived. One step up from target lands in outside, where the
        // list would show it. The archive itself lies outside that folder and is not counted.
        std::string zip = archive({{"ok.txt", "fine"}, {name, "escaped"}});
        Answering* d = NSCreate<Answering>();
        EXPECT_FALSE(unzip(zip, outside + "/target", true, d)) << name;
        EXPECT_FALSE(d->errors.empty()) << name;
        EXPECT_EQ(filesUnder(outside), (std::vector<std::string>{"target/ok.txt"})) << name;
        EXPECT_FALSE(fs::exists("/x-at-root"));
        fs::remove_all(outside + "/target");
        fs::create_directories(outside + "/target");
    }
    // Names that only look like climbing stay inside.
    std::string zip = archive({{"a..b/..c", "dots"}, {"./same.txt", "s"}});
    // Only a whole component of two dots climbs; a..b and ..c are ordinary names.
    EXPECT_TRUE(unzip(zip, outside + "/target"));
    EXPECT_EQ(readFile(outside + "/target/a..b/..c"), "dots");
}

TEST_F(ZipFixture, AnEntryThatCannotBeWrittenFailsTheUnpack) {
    const std::vector<std::pair<std::string, std::string>> cases[] = {
        {{"a", "file"}, {"a/b", "under a file"}},  // its folder is a file
        {{"a/", ""}, {"a", "over a folder"}},      // its place is a folder
        {{"a", "file"}, {"a/", ""}},               // a folder over a file
    };
    for (const auto& entries : cases) {
        SCOPED_TRACE(entries[0].first + " then " + entries[1].first);
        std::string zip = archive(entries);
        Answering* d = NSCreate<Answering>();
        // The cases share names, so a leftover from the one before would change the clash under
        // test.
        fs::remove_all(dir.path() + "/out");
        EXPECT_FALSE(unzip(zip, dir.path() + "/out", true, d));
        EXPECT_FALSE(d->errors.empty());
    }
}

TEST_F(ZipFixture, AnArchivesOwnBoundsReplaceTheDefaults) {
    // 1 + 1 + 5000 gives 5002 bytes in 3 entries. The bounds are inclusive: 3 and 5002 pass, while
    // 2 entries or 5001 bytes are one too few.
    std::string zip = archive({{"1", "a"}, {"2", "b"}, {"3", std::string(5000, 'c')}});
    struct Case {
        uint64_t entries, bytes;
        bool ok;
    } cases[] = {{3, 5002, true}, {2, 1 << 20, false}, {3, 5001, false}};
    for (const Case& c : cases) {
        OFZipArchive* z = NSCreate<OFZipArchive>();
        ASSERT_TRUE(z->UnzipOpenFile(zip));
        z->setUnzipBounds(c.entries, c.bytes);
        fs::remove_all(dir.path() + "/out");
        EXPECT_EQ(z->UnzipFileTo(dir.path() + "/out", true), c.ok) << c.entries << " " << c.bytes;
        // When the entry bound is 2, the third file need not exist, so the second is measured.
        // file_size throws for a missing file, so the check also needs the measured one to have
        // been created.
        EXPECT_LE(fs::file_size(dir.path() + "/out/" + (c.entries == 2 ? "2" : "3")), c.bytes);
        z->UnzipCloseFile();
    }
    // Another archive keeps the defaults.
    EXPECT_TRUE(unzip(zip, dir.path() + "/again"));
}

TEST_F(ZipFixture, EmptyCorruptAndOversizedArchives) {
    // Nothing to unpack is success.
    std::string empty = archive({}, "empty.zip");
    EXPECT_TRUE(unzip(empty, dir.path() + "/e"));
    EXPECT_TRUE(filesUnder(dir.path() + "/e").empty());

    // Not an archive at all.
    writeFile(dir.path() + "/junk.zip", "this is no zip file");
    EXPECT_FALSE(NSCreate<OFZipArchive>()->UnzipOpenFile(dir.path() + "/junk.zip"));
    EXPECT_FALSE(NSCreate<OFZipArchive>()->UnzipOpenFile(dir.path() + "/absent.zip"));

    // A damaged entry fails the unpack instead of passing for success.
    std::string good(5000, 'q');
    std::string bytes = WebUITestServer::buildZip({{"d.txt", good}});
    // Offset 39 is the fifth byte of the data: 30 for the header, 5 for d.txt, 4 further in.
    bytes[30 + 5 + 4] ^= 0x55;  // inside the deflated data, after the local header and name
    writeFile(dir.path() + "/bad.zip", bytes);
    EXPECT_FALSE(unzip(dir.path() + "/bad.zip", dir.path() + "/b"));

    // The bounds of one unpack: entries and bytes.
    uint64_t entries = OFZipArchive::maxUnzipEntries(), total = OFZipArchive::maxUnzipBytes();
    OFZipArchive::setUnzipLimits(3, 1 << 16);
    std::string many = archive({{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}}, "many.zip");
    EXPECT_FALSE(unzip(many, dir.path() + "/m"));
    // 1048576 zeros are 16 times the limit of 65536 bytes, yet pack to under 10000, so the bound
    // has to act on the unpacked size.
    std::string bomb = archive({{"zeros", std::string(1 << 20, '\0')}}, "bomb.zip");
    EXPECT_LT(fs::file_size(bomb), 10000u);
    EXPECT_FALSE(unzip(bomb, dir.path() + "/z"));
    EXPECT_LE(fs::file_size(dir.path() + "/z/zeros"), (1u << 16) + 4096u);
    OFZipArchive::setUnzipLimits(entries, total);

    // Closing what was never opened.
    OFZipArchive* z = NSCreate<OFZipArchive>();
    // With nothing open, closing a written archive reports failure, while closing a read one
    // succeeds.
    EXPECT_FALSE(z->CloseZipFile2());
    EXPECT_TRUE(z->UnzipCloseFile());
    EXPECT_FALSE(z->UnzipFileTo(dir.path() + "/none", true));
}

}  // namespace
