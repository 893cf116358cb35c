#pragma once
// AES-256 in CBC mode with an all-zero IV and PKCS#7 padding, as the
// client's encrypted files have always been written (a stored file must
// still read back, so the zero IV stays). The key is the first 32 bytes of
// the given key, zero-padded when shorter. Each answers new autoreleased
// data, or nullptr on failure (a decryption whose padding does not check out).
#include <string>

class NSData;

NSData* OFAES256EncryptWithKeyData(const NSData* data, const NSData* key);
NSData* OFAES256DecryptWithKeyData(const NSData* data, const NSData* key);
// The key is the text's UTF-8 bytes (the first 32 of them).
NSData* OFAES256EncryptWithKeyString(const NSData* data, const std::string& key);
NSData* OFAES256DecryptWithKeyString(const NSData* data, const std::string& key);
