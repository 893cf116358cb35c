// The keychain file: items through the operations, the file encrypted and
// private, and damaged or foreign files read as an empty keychain.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "Foundation/NSPathUtilities.h"
#include "SecKeychain.h"
#include "SecRandom.h"
#include "TestPaths.h"

namespace {
// Gives a test a home directory of its own, so the keychain files it makes, damages or moves are
// not those of another test or of the user.
class Home {
public:
    Home() : previous_(NSHomeDirectory()) {
        NSSetHomeDirectory(dir_.path());
        // The keychain keeps its files in Library, which a new scratch directory does not have.
        std::filesystem::create_directories(dir_.path() + "/Library");
    }
    // A destructor's body runs before its members are destroyed, so the home is set back while
    // dir_ still exists.
    ~Home() { NSSetHomeDirectory(previous_); }

private:
    ScratchDir dir_;
    std::string previous_;
};

// A file that cannot be opened reads as an empty string, so a comparison with expected bytes also
// catches a missing file.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Leaves the item class at its default, the generic password. Account and marker together tell
// such items apart; the data does not.
SecKeychain::Item generic(const std::string& account, const std::string& data, const std::string& marker = "m") {
    SecKeychain::Item i;
    i.account = account;
    i.generic = marker;
    i.data = data;
    return i;
}

// Fields left unset do not narrow the search, so this finds items with the account whatever their
// marker.
SecKeychain::Query byAccount(const std::string& account) {
    SecKeychain::Query q;
    q.account = account;
    return q;
}

// While alive, the process's descriptor table is full under a lowered
// limit: every open fails with EMFILE, as it does for a while on a busy device.
class FullDescriptorTable {
public:
    FullDescriptorTable() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        // Takes the smaller value so that the limit is not raised where it is already below 256.
        // The hard limit stays as it was, which allows the soft one to be put back later.
        low.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 256);
        ::setrlimit(RLIMIT_NOFILE, &low);
        // Opens until the first failure; from then on no descriptor is free for the code under
        // test.
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held_.push_back(fd);
    }
    ~FullDescriptorTable() {
        for (int fd : held_) ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }
    // A copy would close the same descriptor numbers a second time, when they may already belong
    // to other files.
    FullDescriptorTable(const FullDescriptorTable&) = delete;
    FullDescriptorTable& operator=(const FullDescriptorTable&) = delete;

private:
    rlimit saved_{};
    std::vector<int> held_;
};

// The names in Library/ beginning with the prefix.
std::set<std::string> libraryNames(const std::string& prefix) {
    std::set<std::string> names;
    // Listing a directory takes a descriptor itself, so this must not be called while a
    // FullDescriptorTable is alive.
    for (const auto& e : std::filesystem::directory_iterator(NSLibraryDirectory())) {
        std::string name = e.path().filename().string();
        // Searching backwards from position 0 can match at the very start alone, which makes this
        // a test for the prefix.
        if (name.rfind(prefix, 0) == 0) names.insert(name);
    }
    return names;
}
}  // namespace

TEST(SecKeychain, ItemsAddCopyUpdateAndRemove) {
    Home home;
    std::vector<SecKeychain::Item> out;
    EXPECT_EQ(SecKeychain::copyMatching(byAccount("a"), false, &out), errSecItemNotFound);
    EXPECT_EQ(SecKeychain::add(generic("a", "one")), errSecSuccess);
    // Same account and marker with other data: still a duplicate, and the stored "one" stays, as
    // the lookup below shows.
    EXPECT_EQ(SecKeychain::add(generic("a", "again")), errSecDuplicateItem);
    // Another marker makes it a separate item although the account is the same.
    EXPECT_EQ(SecKeychain::add(generic("a", "other owner", "n")), errSecSuccess);
    // Shares the account "a" with the generic items, to show that a search in one class does not
    // reach the other.
    SecKeychain::Item inet;
    inet.itemClass = kSecClassInternetPassword;
    inet.server = "example.com";
    inet.securityDomain = "d";
    inet.account = "a";
    inet.type = 1868658036;
    inet.data = "token";
    EXPECT_EQ(SecKeychain::add(inet), errSecSuccess);

    // The marker narrows the query to one of the two generic items, so the update below has a
    // single target.
    SecKeychain::Query mine = byAccount("a");
    mine.generic = "m";
    ASSERT_EQ(SecKeychain::copyMatching(mine, false, &out), errSecSuccess);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].data, "one");
    EXPECT_EQ(SecKeychain::copyMatching(byAccount("a"), true, &out), errSecSuccess);
    EXPECT_EQ(out.size(), 2u);  // both generic items, not the internet one

    EXPECT_EQ(SecKeychain::update(mine, "two"), errSecSuccess);
    SecKeychain::Query web;
    web.itemClass = kSecClassInternetPassword;
    web.server = "example.com";
    // The update of a generic item must leave the internet item with its data and its type as they
    // were.
    ASSERT_EQ(SecKeychain::copyMatching(web, false, &out), errSecSuccess);
    EXPECT_EQ(out[0].data, "token");
    EXPECT_EQ(out[0].type, 1868658036);
    EXPECT_EQ(SecKeychain::update(byAccount("nobody"), "x"), errSecItemNotFound);

    // Without an account the query goes by the marker alone: the "m" item is removed and the "n"
    // item remains.
    SecKeychain::Query marked;
    marked.generic = "m";
    EXPECT_EQ(SecKeychain::remove(marked), errSecSuccess);
    EXPECT_EQ(SecKeychain::copyMatching(mine, false, &out), errSecItemNotFound);
    EXPECT_EQ(SecKeychain::copyMatching(byAccount("a"), true, &out), errSecSuccess);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].generic, "n");
    // Removing what is already gone is reported, not passed over as a success.
    EXPECT_EQ(SecKeychain::remove(marked), errSecItemNotFound);
}

// Checks the files on disk rather than the operations: no readable secret, access for the owner
// alone, and new bytes even when the contents have not changed.
TEST(SecKeychain, TheFileIsEncryptedPrivateAndFreshAtEveryWrite) {
    Home home;
    const std::string secret = "the-token-text-0123456789";
    ASSERT_EQ(SecKeychain::add(generic("a", secret)), errSecSuccess);
    std::string first = readAll(SecKeychain::path());
    EXPECT_EQ(first.find(secret), std::string::npos);
    EXPECT_EQ(first.find("ofx"), std::string::npos);
    for (const std::string& path : {SecKeychain::path(), SecKeychain::keyPath()}) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
        // The mask keeps the permission bits and leaves out the file type that st_mode also holds.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << path;
    }
    EXPECT_EQ(readAll(SecKeychain::keyPath()).size(), 32u);
    // The same items written again: a new IV, so other bytes.
    ASSERT_EQ(SecKeychain::update(byAccount("a"), secret), errSecSuccess);
    std::string second = readAll(SecKeychain::path());
    // The same items give the same length, so the difference checked next lies in the bytes and
    // not in the size.
    EXPECT_EQ(first.size(), second.size());
    EXPECT_NE(first, second);
    // A finished write must leave no file with this suffix behind.
    EXPECT_FALSE(std::filesystem::exists(SecKeychain::path() + ".new"));
}

TEST(SecKeychain, DamagedOrForeignFilesReadAsEmptyAndAreMovedAside) {
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    // Each damage looks up its path when it is called, not when the table is built, so it acts on
    // the Home made for its own case.
    const Case cases[] = {
        {"cut short", [] { std::filesystem::resize_file(SecKeychain::path(), 20); }},
        {"one bit flipped",
         [] {
             std::string bytes = readAll(SecKeychain::path());
             // A single changed bit in the middle must be enough for the whole file to be
             // rejected.
             bytes[bytes.size() / 2] ^= 1;
             std::ofstream(SecKeychain::path(), std::ios::binary | std::ios::trunc) << bytes;
         }},
        {"another key",
         [] { std::ofstream(SecKeychain::keyPath(), std::ios::binary | std::ios::trunc) << SecRandom::bytes(32); }},
        {"no key", [] { std::filesystem::remove(SecKeychain::keyPath()); }},
        {"someone else's bytes",
         [] { std::ofstream(SecKeychain::path(), std::ios::binary | std::ios::trunc) << "BKC1" << SecRandom::bytes(200); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new home for each case, so an .unreadable file left by one cannot satisfy the check of
        // the next.
        Home home;
        ASSERT_EQ(SecKeychain::add(generic("a", "one")), errSecSuccess);
        c.damage();
        std::vector<SecKeychain::Item> out;
        // Damage is reported as a missing item and not as an error, and this lookup is also what
        // moves the file aside.
        EXPECT_EQ(SecKeychain::copyMatching(byAccount("a"), false, &out), errSecItemNotFound);
        // It is the items file that goes aside in every case, even where the key was changed or
        // removed, since its contents can no longer be decrypted.
        EXPECT_TRUE(std::filesystem::exists(SecKeychain::path() + ".unreadable"));
        // And the keychain works on from empty.
        EXPECT_EQ(SecKeychain::add(generic("b", "two")), errSecSuccess);
        ASSERT_EQ(SecKeychain::copyMatching(byAccount("b"), false, &out), errSecSuccess);
        EXPECT_EQ(out[0].data, "two");
    }
}

TEST(SecKeychain, AFileThatCannotBeReadNowFailsTheCallAndChangesNothing) {
    // With the descriptor table full (EMFILE), as on EIO, the files do not
    // open now: nothing says their bytes are gone.
    Home home;
    // Stored before the table is filled, so both files exist and hold something that could be
    // lost.
    ASSERT_EQ(SecKeychain::add(generic("a", "one")), errSecSuccess);
    const std::string items = readAll(SecKeychain::path()), key = readAll(SecKeychain::keyPath());
    {
        // The block ends before the checks below, which need free descriptors to list the folder
        // and read the files.
        FullDescriptorTable full;
        std::vector<SecKeychain::Item> out;
        EXPECT_EQ(SecKeychain::copyMatching(byAccount("a"), false, &out), errSecIO);
        EXPECT_EQ(SecKeychain::add(generic("b", "two")), errSecIO);
        EXPECT_EQ(SecKeychain::update(byAccount("a"), "changed"), errSecIO);
        EXPECT_EQ(SecKeychain::remove(byAccount("a")), errSecIO);
        // The callback would empty the keychain and asks for that to be saved, yet the call must
        // fail and the items stay.
        EXPECT_EQ(SecKeychain::modify([](std::vector<SecKeychain::Item>& all) {
                      all.clear();
                      return true;
                  }),
                  errSecIO);
    }
    // The exact set of names: nothing was moved aside and no half-written file is left.
    EXPECT_EQ(libraryNames("Keychain"), (std::set<std::string>{"Keychain.db", "Keychain.key"}));
    // Every write uses a new IV, so equal bytes show that the file was not rewritten, even with
    // the same items.
    EXPECT_EQ(readAll(SecKeychain::path()), items);
    EXPECT_EQ(readAll(SecKeychain::keyPath()), key);

    // Once it reads again, every item is there.
    std::vector<SecKeychain::Item> out;
    ASSERT_EQ(SecKeychain::copyMatching(byAccount("a"), false, &out), errSecSuccess);
    EXPECT_EQ(out[0].data, "one");
}

// A folder or a pipe in a file's place never reads, however often it is
// tried: it goes aside as a damaged file does, and the keychain works on
// from empty instead of failing every call for good.
TEST(SecKeychain, AFolderOrPipeInAFilesPlaceIsMovedAside) {
    struct Case {
        const char* what;
        bool keyFile;
        bool folder;  // else a pipe
    };
    const Case cases[] = {
        {"a folder for the items", false, true},
        {"a folder for the key", true, true},
        {"a pipe for the items", false, false},
        {"a pipe for the key", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Home home;
        ASSERT_EQ(SecKeychain::add(generic("a", "one")), errSecSuccess);
        const std::string path = c.keyFile ? SecKeychain::keyPath() : SecKeychain::path();
        std::filesystem::remove(path);
        // A plain blocking open of a pipe for reading waits for a writer, and here there is none,
        // so the pipe cases also show that the lookup does not get stuck.
        if (c.folder) ASSERT_TRUE(std::filesystem::create_directory(path));
        else ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);

        std::vector<SecKeychain::Item> out;
        EXPECT_EQ(SecKeychain::copyMatching(byAccount("a"), false, &out), errSecItemNotFound);
        // Asks for the type of the entry itself without opening it, to confirm that the very
        // folder or pipe was moved and not replaced by a file.
        const auto aside = std::filesystem::symlink_status(path + ".unreadable").type();
        EXPECT_EQ(aside, c.folder ? std::filesystem::file_type::directory : std::filesystem::file_type::fifo);
        EXPECT_EQ(SecKeychain::add(generic("b", "two")), errSecSuccess);
        ASSERT_EQ(SecKeychain::copyMatching(byAccount("b"), false, &out), errSecSuccess);
        EXPECT_EQ(out[0].data, "two");
        // The add has put an ordinary file back in the place that the folder or pipe held.
        EXPECT_TRUE(std::filesystem::is_regular_file(path));
    }
}

TEST(SecKeychain, DamagedFilesAreKeptSideBySide) {
    Home home;
    std::vector<std::string> damaged;
    // Adding "a" succeeds in each round because the lookup of the round before moved the damaged
    // file away and left the keychain empty.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(SecKeychain::add(generic("a", "one")), errSecSuccess);
        // Random bytes make the three files differ, so one that overwrote another would be missing
        // from the set below.
        damaged.push_back("BKC1" + SecRandom::bytes(40));
        std::ofstream(SecKeychain::path(), std::ios::binary | std::ios::trunc) << damaged.back();
        std::vector<SecKeychain::Item> out;
        EXPECT_EQ(SecKeychain::copyMatching(byAccount("a"), false, &out), errSecItemNotFound);
    }
    std::set<std::string> kept;
    // Compares contents and not full names, so the way later copies are numbered or named does not
    // matter here.
    for (const auto& name : libraryNames("Keychain.db.unreadable")) kept.insert(readAll(NSLibraryDirectory() + "/" + name));
    EXPECT_EQ(kept, std::set<std::string>(damaged.begin(), damaged.end()));

    // A key file that holds no key is kept too; the items it locked go aside.
    ASSERT_EQ(SecKeychain::add(generic("a", "one")), errSecSuccess);
    // Five bytes cannot be a key of 32, so the key file goes aside along with the items that
    // depended on it.
    std::ofstream(SecKeychain::keyPath(), std::ios::binary | std::ios::trunc) << "short";
    std::vector<SecKeychain::Item> out;
    EXPECT_EQ(SecKeychain::copyMatching(byAccount("a"), false, &out), errSecItemNotFound);
    EXPECT_EQ(readAll(SecKeychain::keyPath() + ".unreadable"), "short");
    // Three from the rounds above and one for the items locked by the lost key.
    EXPECT_EQ(libraryNames("Keychain.db.unreadable").size(), 4u);
    EXPECT_EQ(SecKeychain::add(generic("b", "two")), errSecSuccess);
    // The add after the loss has made a new key of full length.
    EXPECT_EQ(readAll(SecKeychain::keyPath()).size(), 32u);
}

// Feeds the decoder lists whose counts, lengths or ends are wrong; it must refuse them instead of
// reading past the input or reserving what they claim.
TEST(SecKeychain, TheItemListDecoderIsBounded) {
    std::vector<SecKeychain::Item> items{generic("a", "one"), generic("b", std::string(1000, 'x'))};
    std::string plain = SecKeychain::encodeItems(items);
    std::vector<SecKeychain::Item> back;
    ASSERT_TRUE(SecKeychain::decodeItems(plain, &back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].data, items[1].data);
    EXPECT_FALSE(SecKeychain::decodeItems(plain + "x", &back));               // trailing bytes
    EXPECT_FALSE(SecKeychain::decodeItems(plain.substr(0, plain.size() - 1), &back));  // cut short
    EXPECT_FALSE(SecKeychain::decodeItems(std::string("\xff\xff\xff\x7f", 4), &back));  // a count beyond bounds
    // Keeps the real item count in the first four bytes, so the decoder gets past it and meets the
    // huge value at the start of the first item.
    std::string hugeField = plain.substr(0, 4) + std::string("\xff\xff\xff\x7f", 4);
    EXPECT_FALSE(SecKeychain::decodeItems(hugeField, &back));
    // The list held two items after the good decode, so a failed one must clear its output rather
    // than leave old or partial items.
    EXPECT_TRUE(back.empty());
}
