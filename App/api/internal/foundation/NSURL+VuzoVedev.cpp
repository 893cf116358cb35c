/*
 * Makes URLs from text, reading the base address from the settings on each call that needs one.
 */
#include "NSURL+VuzoVedev.h"

#include "Foundation/NSURL.h"
#include "OFSettings.h"

NSURL* OFURLWithString(const std::string& text) {
    if (text.rfind("http", 0) == 0 || text.rfind("www", 0) == 0) return NSURL::URLWithString(text);
    NSURL* base = NSURL::URLWithString(OFSettings::instance()->getSetting("server-url"));
    return NSURL::URLWithString(text, base);
}
