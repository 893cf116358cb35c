/*
 * Encrypts and decrypts whole buffers through OpenSSL's EVP interface. The four entry points
 * differ only in direction and in how the key arrives: data keys are first turned into a byte
 * string, and both forms then go through transform, which fits the key to 32 bytes.
 */
#include "NSData+AES256.h"

#include <openssl/evp.h>

#include <climits>
#include <vector>

#include "Foundation/NSData.h"

namespace {

NSData* transform(const NSData* data, const std::string& keyBytes, bool encrypt) {
    // EVP takes int lengths; the margin of 32 keeps the cast and the output total, padding
    // included, within int.
    if (!data || data->length() > static_cast<std::size_t>(INT_MAX - 32)) return nullptr;
    unsigned char key[32] = {0};
    for (std::size_t i = 0; i < keyBytes.size() && i < sizeof key; ++i) key[i] = static_cast<unsigned char>(keyBytes[i]);
    const unsigned char iv[16] = {0};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return nullptr;
    // Padding adds 1 to 16 bytes, so one spare block is enough: 20 bytes encrypt to 32, and 16
    // also to 32.
    std::vector<unsigned char> out(data->length() + 16);
    int len = 0, fin = 0;
    bool ok = EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) == 1 &&
              EVP_CipherUpdate(ctx, out.data(), &len, static_cast<const unsigned char*>(data->bytes()),
                               static_cast<int>(data->length())) == 1 &&
              EVP_CipherFinal_ex(ctx, out.data() + len, &fin) == 1;
    EVP_CIPHER_CTX_free(ctx);
    // Done ahead of the failure return, so the local key copy is wiped on both paths; unlike a
    // plain memset, this call is not optimised away.
    OPENSSL_cleanse(key, sizeof key);
    if (!ok) return nullptr;
    return NSData::dataWithBytes(out.data(), static_cast<std::size_t>(len + fin));
}

std::string bytesOf(const NSData* key) {
    return key ? std::string(static_cast<const char*>(key->bytes()), key->length()) : std::string();
}

}  // namespace

NSData* OFAES256EncryptWithKeyData(const NSData* data, const NSData* key) { return transform(data, bytesOf(key), true); }
NSData* OFAES256DecryptWithKeyData(const NSData* data, const NSData* key) { return transform(data, bytesOf(key), false); }
NSData* OFAES256EncryptWithKeyString(const NSData* data, const std::string& key) { return transform(data, key, true); }
NSData* OFAES256DecryptWithKeyString(const NSData* data, const std::string& key) { return transform(data, key, false); }
