// AES-256 of the client's encrypted files, the keychain wrapper, the
// encrypted files themselves and the OAuth store's move onto the keychain.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../core/FreshClientHome.h"
#include "Foundation/NSData.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "NSData+AES256.h"
#include "OFEncryptedFile.h"
#include "OFKeychainWrapper.h"
#include "OFOAuthKeychain.h"
#include "SecKeychain.h"

namespace {
// Passes the length explicitly, so zero bytes inside the string survive; the hand-padded key below
// depends on that.
NSData* encryptedFileBytes(const std::string& s) { return NSData::dataWithBytes(s.data(), s.size()); }
// Turns null into the text "<nil>", so a decryption that failed shows up as a readable mismatch
// instead of a null dereference.
std::string text(const NSData* d) { return d ? std::string(d->view()) : "<nil>"; }
// Binary mode keeps the ciphertext bytes as they are. A file that can't be opened reads as an
// empty string, so callers check the size or content as well.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(AES256, LengthsPaddingKeysAndBadInput) {
    NSData* key = encryptedFileBytes(std::string(32, 'k'));
    // Padding adds at least one byte and fills up the last block: 0 and 15 bytes give one block of
    // 16, while 16 bytes are already full and gain a second block, giving 32.
    EXPECT_EQ(OFAES256EncryptWithKeyData(encryptedFileBytes(""), key)->length(), 16u);
    EXPECT_EQ(OFAES256EncryptWithKeyData(encryptedFileBytes(std::string(15, 'a')), key)->length(), 16u);
    EXPECT_EQ(OFAES256EncryptWithKeyData(encryptedFileBytes(std::string(16, 'a')), key)->length(), 32u);
    NSData* once = OFAES256EncryptWithKeyData(encryptedFileBytes("same text"), key);
    EXPECT_EQ(text(once), text(OFAES256EncryptWithKeyData(encryptedFileBytes("same text"), key)));  // the zero IV
    EXPECT_EQ(text(OFAES256DecryptWithKeyData(once, key)), "same text");

    // A short key is zero-padded; a long one is cut at 32 bytes.
    NSData* shortKey = encryptedFileBytes("0123456789");
    // The ten digits plus 22 zero bytes make the full 32-byte key by hand. Sealing with it and
    // opening with the short key proves that both become the same key.
    NSData* padded = encryptedFileBytes(std::string("0123456789") + std::string(22, '\0'));
    NSData* sealed = OFAES256EncryptWithKeyData(encryptedFileBytes("secret"), padded);
    EXPECT_EQ(text(OFAES256DecryptWithKeyData(sealed, shortKey)), "secret");
    EXPECT_EQ(text(OFAES256DecryptWithKeyString(sealed, "0123456789")), "secret");
    // A 36-byte key whose first 32 bytes equal the plain key must give the same ciphertext, so
    // "tail" has no effect.
    EXPECT_EQ(
        text(OFAES256EncryptWithKeyData(encryptedFileBytes("x"), encryptedFileBytes(std::string(32, 'k') + "tail"))),
        text(OFAES256EncryptWithKeyData(encryptedFileBytes("x"), key)));

    EXPECT_EQ(OFAES256DecryptWithKeyData(encryptedFileBytes(std::string(15, 'z')), key), nullptr);  // not whole blocks
    EXPECT_EQ(OFAES256DecryptWithKeyData(encryptedFileBytes(""), key), nullptr);
    NSData* wrongKey = encryptedFileBytes(std::string(32, 'w'));
    // The 40 bytes fill three blocks with their padding. A wrong key mostly leaves invalid padding
    // and so null, but garbage can end in bytes that look like valid padding, so the check accepts
    // either result as long as the original text doesn't come back.
    NSData* wrong =
        OFAES256DecryptWithKeyData(OFAES256EncryptWithKeyData(encryptedFileBytes(std::string(40, 'p')), key), wrongKey);
    EXPECT_TRUE(wrong == nullptr || text(wrong) != std::string(40, 'p'));
    EXPECT_EQ(OFAES256EncryptWithKeyData(nullptr, key), nullptr);
}

TEST(OFEncryptedFile, FirstOpenMakesAKeyOnlyAndReopeningRewritesTheSameFile) {
    FreshClientHome home;
    OFEncryptedFile* file = OFEncryptedFile::encryptedFileWithFilename("log_vuzovedev");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->filePath(), NSDocumentsDirectory() + "/secure/log_vuzovedev");
    EXPECT_EQ(file->plaintext(), nullptr);
    // Opening creates the key but no file; the file appears with the first setPlaintext.
    EXPECT_FALSE(std::filesystem::exists(file->filePath()));
    ASSERT_NE(file->keyData(), nullptr);
    EXPECT_EQ(file->keyData()->length(), 32u);
    // The key is stored under "OF." plus the filename, and the bytes held there must equal those
    // the file object uses, or a later open could not decrypt.
    OFKeychainWrapper* item = OFKeychainWrapper::keychainValueWithIdentifier("OF.log_vuzovedev");
    ASSERT_NE(item->data(), nullptr);
    EXPECT_EQ(text(item->data()), text(file->keyData()));

    file->setPlaintext(encryptedFileBytes("events go here"));
    std::string written = readAll(file->filePath());
    // "events go here" is 14 bytes and pads to 16, so the file holds ciphertext alone, with no
    // header or stored IV.
    EXPECT_EQ(written.size(), 16u);
    EXPECT_EQ(written.find("events"), std::string::npos);

    OFEncryptedFile* again = OFEncryptedFile::encryptedFileWithFilename("log_vuzovedev");
    EXPECT_EQ(text(again->plaintext()), "events go here");
    // The reopened object has to fetch the stored key rather than make a new one, and the file
    // must still hold the same bytes afterwards.
    EXPECT_EQ(readAll(again->filePath()), written);

    // A corrupt file reads as nothing and is left until the next write.
    std::ofstream(file->filePath(), std::ios::binary | std::ios::trunc) << "not sixteen";
    // The stream above is a temporary, closed at the end of its statement, so the 11 bytes are on
    // disk before this open. They are no whole block, which makes the plaintext null.
    OFEncryptedFile* corrupt = OFEncryptedFile::encryptedFileWithFilename("log_vuzovedev");
    EXPECT_EQ(corrupt->plaintext(), nullptr);
    corrupt->setPlaintext(encryptedFileBytes("fresh"));
    EXPECT_EQ(text(OFEncryptedFile::encryptedFileWithFilename("log_vuzovedev")->plaintext()), "fresh");

    // A name is never a way out of the folder.
    EXPECT_EQ(OFEncryptedFile::encryptedFileWithFilename("../escape"), nullptr);
    EXPECT_EQ(OFEncryptedFile::encryptedFileWithFilename(".."), nullptr);
    EXPECT_EQ(OFEncryptedFile::encryptedFileWithFilename(""), nullptr);

    // The wrapper's items carry the marker; clearing takes only them.
    SecKeychain::Item foreign;
    // Same account as the wrapper's own item but another generic value. The add must succeed, so
    // the two items count as distinct, and only the generic value tells them apart when the
    // keychain is cleared.
    foreign.account = "OF.log_vuzovedev";
    foreign.generic = "someone else";
    foreign.data = "theirs";
    ASSERT_EQ(SecKeychain::add(foreign), errSecSuccess);
    OFKeychainWrapper::clearKeychain();
    EXPECT_EQ(OFKeychainWrapper::keychainValueWithIdentifier("OF.log_vuzovedev")->data(), nullptr);
    std::vector<SecKeychain::Item> left;
    // A query with no field set matches whatever is left, so a size of one shows that the
    // wrapper's item went and the foreign one stayed.
    SecKeychain::Query all;
    EXPECT_EQ(SecKeychain::copyMatching(all, true, &left), errSecSuccess);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].data, "theirs");
}

TEST(OFOAuthKeychain, ThePlainStoreOfAnOlderClientMovesIntoTheKeychainOnce) {
    FreshClientHome home;
    std::filesystem::create_directories(NSLibraryDirectory());
    NSMutableDictionary* old = NSMutableDictionary::dictionary();
    // The old store is one dictionary whose keys join the class, the domain, the server and the
    // item name with newlines.
    old->setObject(NSDictionary::dictionaryWithEntries({{"value", NSString::stringWithString("at-123")},
                                                        {"type", NSNumber::numberWithLongLong(1868658036)}}),
                   "inet\ndomain\nserver.example\noauth_token_access");
    // An entry that is no dictionary and has a short key; the move must get past it and still
    // bring over the good one.
    old->setObject(NSString::stringWithString("not an item"), "inet\nbroken");
    ASSERT_TRUE(old->writeToFile(OFOAuthKeychain::legacyPath(), true));

    // This first lookup sets off the move: it returns the old token, removes the plain file and
    // leaves a new file in which the token can't be read as text.
    EXPECT_EQ(OFOAuthKeychain::find("domain", "server.example", "oauth_token_access"), "at-123");
    EXPECT_FALSE(std::filesystem::exists(OFOAuthKeychain::legacyPath()));
    EXPECT_EQ(readAll(OFOAuthKeychain::path()).find("at-123"), std::string::npos);
    // Later changes stay in the keychain.
    ASSERT_TRUE(OFOAuthKeychain::set("domain", "server.example", {{"oauth_token_access", ""}, {"other", "v"}}));
    // An empty value reads back as an empty string, and the value moved from the old store must
    // not reappear in its place.
    EXPECT_EQ(OFOAuthKeychain::find("domain", "server.example", "oauth_token_access"), "");
    EXPECT_EQ(OFOAuthKeychain::find("domain", "server.example", "other"), "v");
}
