#include "SecRandom.h"

#include <openssl/rand.h>

#include <climits>

#include "SecKeychain.h"

int32_t SecRandom::copyBytes(std::size_t count, uint8_t* bytes) {
    if (count > static_cast<std::size_t>(INT_MAX)) return errSecParam;
    if (count == 0) return errSecSuccess;
    return RAND_bytes(bytes, static_cast<int>(count)) == 1 ? errSecSuccess : errSecIO;
}

std::string SecRandom::bytes(std::size_t count) {
    std::string out(count, '\0');
    if (copyBytes(count, reinterpret_cast<uint8_t*>(out.data())) != errSecSuccess) return "";
    return out;
}
