#pragma once
// A file under Documents/secure holding encrypted data: AES-256-CBC with a
// zero IV and PKCS#7 padding (the format stored files are in), its random
// 32-byte key in the keychain under "OF." + the file name. A missing file,
// a lost key or a corrupt file reads as no plaintext.
#include <string>

#include "Foundation/NSData.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class OFEncryptedFile : public NSObject {
    NS_CLASS(OFEncryptedFile, NSObject)

    static OFEncryptedFile* encryptedFileWithFilename(const std::string& name);
    bool initWithFilename(const std::string& name);

    const std::string& filePath() const { return filePath_; }
    NSData* keyData() const { return keyData_; }
    NSData* plaintext() const { return plaintext_; }
    // Encrypts and writes at once (nullptr writes nothing and leaves the file).
    void setPlaintext(NSData* plaintext);

private:
    std::string filePath_;
    Ref<NSData> keyData_;
    Ref<NSData> plaintext_;
};
