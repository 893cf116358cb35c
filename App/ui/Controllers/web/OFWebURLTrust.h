// Which addresses a web screen trusts: the game server's origin, the hosts a
// setting names, and files inside the folders the client ships or caches.
// Every web screen asks the same questions, so they are answered once here.
#pragma once

#include <string>

class NSURL;
class NSURLRequest;
class UIWebView;

namespace OFWebURLTrust {

constexpr const char* kOwnScheme = "vuzovedev";

std::string lowercase(std::string text);
// http or https, in any case.
bool isWeb(const NSURL* url);
// The port given, or the scheme's own (443, 80); -1 for other schemes.
int effectivePort(const NSURL* url);
// Both web addresses, with the same host and port.
bool sameOrigin(const NSURL* url, const NSURL* other);
// A host setting: "host" matches any port, "host:port" that port only.
bool matchesHostSetting(const NSURL* url, const std::string& setting);
// A path inside the folder, with no way out of it by "..".
bool fileUnder(const std::string& path, const std::string& folder);
// The address of the document that asks the view for the request, when that
// is the main frame's own document and no redirect brought the request from
// elsewhere; "" otherwise. A page's powers go to that document alone, never
// to a frame of another host inside it nor to where a link led.
std::string mainDocumentAsking(UIWebView* view, NSURLRequest* request);

}  // namespace OFWebURLTrust
