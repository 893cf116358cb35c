#include "HmacSha1.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <new>

namespace {

// A MAC context with the digest chosen once; each call copies it, so the MAC
// and the digest are not looked up again.
const EVP_MAC_CTX* hmacSha1Template() {
    static EVP_MAC_CTX* prototype = [] {
        EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        EVP_MAC_CTX* ctx = mac ? EVP_MAC_CTX_new(mac) : nullptr;
        EVP_MAC_free(mac);  // the context holds its own reference
        char digestName[] = "SHA1";
        OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
                               OSSL_PARAM_construct_end()};
        if (ctx && !EVP_MAC_CTX_set_params(ctx, params)) {
            EVP_MAC_CTX_free(ctx);
            ctx = nullptr;
        }
        return ctx;
    }();
    if (!prototype) throw std::bad_alloc();
    return prototype;
}

}  // namespace

void hmacSha1(const uint8_t* text, uint32_t textLength, const uint8_t* key, uint32_t keyLength,
              uint8_t digest[20]) {
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_dup(hmacSha1Template());
    if (!ctx) throw std::bad_alloc();
    // A null key would mean "keep the previous key"; an empty key is a key of zeros.
    static const uint8_t noKey = 0;
    std::size_t written = 0;
    bool ok = EVP_MAC_init(ctx, keyLength ? key : &noKey, keyLength, nullptr) &&
              (textLength == 0 || EVP_MAC_update(ctx, text, textLength)) && EVP_MAC_final(ctx, digest, &written, 20);
    EVP_MAC_CTX_free(ctx);
    if (!ok || written != 20) throw std::bad_alloc();
}
