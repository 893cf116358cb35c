#pragma once
// Opening a URL in the system's browser or store, as the application's
// openURL does on the phone. Tests install a handler that records instead.
#include <functional>
#include <string>

class UIURLOpener {
public:
    // Only http and https URLs are opened; answers whether it was handed on.
    static bool openURL(const std::string& url);
    // Replaces how URLs are opened; an empty function restores the default
    // (the desktop's "xdg-open", started without waiting for it).
    static void setHandler(std::function<bool(const std::string&)> handler);
};
