/*
 * Keeps one encrypted file and its decrypted contents together. Initialising checks the name,
 * fetches or creates the keychain key, and decrypts what the file holds if the key already
 * existed. It ends in setPlaintext, which needs the path and key to be set by then.
 */
#include "OFEncryptedFile.h"

#include <filesystem>

#include "Foundation/NSPathUtilities.h"
#include "NSData+AES256.h"
#include "OFKeychainWrapper.h"
#include "SecRandom.h"

NS_IMPLEMENT_CLASS(OFEncryptedFile, NSObject)

namespace {
// Bounds what a file can make the client read into memory.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;
}

OFEncryptedFile* OFEncryptedFile::encryptedFileWithFilename(const std::string& name) {
    return NSMakeAutoreleased<OFEncryptedFile>([&](OFEncryptedFile* f) { return f->initWithFilename(name); });
}

bool OFEncryptedFile::initWithFilename(const std::string& name) {
    // A name is one file of the folder, never a way out of it.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return false;
    filePath_ = NSDocumentsDirectory() + "/secure/" + name;
    OFKeychainWrapper* key = OFKeychainWrapper::keychainValueWithIdentifier("OF." + name);
    keyData_ = key->data();
    Ref<NSData> initial;
    if (keyData_) {
        std::error_code ec;
        // The size is checked before reading; an error or a file above 16777216 bytes leaves
        // initial empty.
        auto size = std::filesystem::file_size(filePath_, ec);
        NSData* bytes = !ec && size <= kMaxFileBytes ? NSData::dataWithContentsOfFile(filePath_) : nullptr;
        initial = bytes ? OFAES256DecryptWithKeyData(bytes, keyData_) : nullptr;
    } else {
        // 32 bytes fill the AES-256 key exactly. No read is tried on this path, since a file
        // already there could not have been written with a key made just now.
        std::string fresh = SecRandom::bytes(32);
        keyData_ = NSData::dataWithBytes(fresh.data(), fresh.size());
        key->setData(keyData_);
    }
    // Contents that were read are encrypted and written again here; with none, the file on disk
    // stays as it was.
    setPlaintext(initial);
    return true;
}

void OFEncryptedFile::setPlaintext(NSData* plaintext) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(filePath_).parent_path(), ec);
    if (plaintext) {
        if (NSData* cipher = OFAES256EncryptWithKeyData(plaintext, keyData_)) cipher->writeToFile(filePath_, true);
    }
    plaintext_ = plaintext;
}
