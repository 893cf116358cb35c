/*
 * Finds the text encoding of a reply from the charset named in its Content-Type header.
 */
#include "OFOAuthURLResponse.h"

#include <algorithm>
#include <cctype>

#include "OFHTTPRequest.h"

NS_IMPLEMENT_CLASS(OFOAuthURLResponse, NSObject)

unsigned OFOAuthURLResponse::encoding() const {
    if (!urlResponse_) return OFUTF8StringEncoding;
    std::string type = urlResponse_->valueForHTTPHeaderField("Content-Type");
    // Lowercased so that one comparison covers every spelling; the unsigned cast keeps tolower
    // defined for bytes above 127.
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto at = type.find("charset=");
    if (at == std::string::npos) return OFUTF8StringEncoding;
    // Skips the 8 characters of "charset=", so charset="iso-8859-1"; x=1 is cut at the semicolon
    // and stripped of quotes, leaving iso-8859-1.
    std::string name = type.substr(at + 8);
    name = name.substr(0, name.find(';'));
    name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
    if (name == "iso-8859-1" || name == "latin1") return OFISOLatin1StringEncoding;
    if (name == "us-ascii") return OFASCIIStringEncoding;
    if (name == "windows-1252") return OFWindowsCP1252StringEncoding;
    return OFUTF8StringEncoding;
}
