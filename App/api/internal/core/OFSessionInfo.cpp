/*
 * Builds one process-wide session record on demand: the first call to sharedInstance runs init,
 * which draws a random UUID and stamps the current date, and later calls return that same object.
 */
#include "OFSessionInfo.h"

#include <cstdio>
#include <random>

NS_IMPLEMENT_CLASS(OFSessionInfo, NSObject)

OFSessionInfo* OFSessionInfo::sharedInstance() {
    static OFSessionInfo* instance = NSMake<OFSessionInfo>([](OFSessionInfo* s) { return s->init(); });
    return instance;
}

bool OFSessionInfo::init() {
    // A version-4 UUID in upper case, as the platform writes them.
    std::random_device rd;
    uint8_t b[16];
    for (auto& x : b) x = uint8_t(rd());
    // Keeps the low four bits and puts the version, 4, in the high ones: a random 0xA7 becomes
    // 0x47.
    b[6] = uint8_t((b[6] & 0x0F) | 0x40);
    // Sets the top two bits to binary 10, the standard UUID variant: 0xF3 becomes 0xB3.
    b[8] = uint8_t((b[8] & 0x3F) | 0x80);
    // 32 hex digits, 4 hyphens and the terminating null.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    sessionId_ = text;
    startDate_ = NSDate::date();
    return true;
}
