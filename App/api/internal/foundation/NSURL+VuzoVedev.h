#pragma once
#include <string>

class NSURL;

// Text beginning with "http" or "www" as it stands; anything else relative to
// the setting "server-url". Autoreleased; nullptr when it is no URL.
NSURL* OFURLWithString(const std::string& text);
