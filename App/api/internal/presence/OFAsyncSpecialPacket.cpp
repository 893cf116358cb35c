/*
 * Keeps a copy of the TLS settings, so the caller may change its dictionary afterwards; null
 * settings fail.
 */
#include "OFAsyncSpecialPacket.h"

NS_IMPLEMENT_CLASS(OFAsyncSpecialPacket, NSObject)

bool OFAsyncSpecialPacket::initWithTLSSettings(NSDictionary* settings) {
    if (!settings) return false;
    tlsSettings = Ref<NSDictionary>::adopt(static_cast<NSDictionary*>(settings->copy()));
    return true;
}
