#pragma once
// The escaping of signed requests (RFC 3986 / RFC 5849 section 3.6): every
// byte of the UTF-8 text but letters, digits and "-._~" becomes "%" and two
// uppercase hexadecimal digits. Decoding turns "%XY" back into the byte and
// leaves "+" alone.
#include <string>

std::string OFURIPercentEscape(const std::string& text);
std::string OFURIPercentDecode(const std::string& text);
// Four dot-separated parts of digits only, each at most 254 (an empty part counts as 0).
bool OFIsIPAddress(const std::string& text);
