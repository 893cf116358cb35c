// The split of a page's own-scheme link into action and arguments, on
// untrusted page text: joined back, the pieces give the text again, and a
// link with more than one "?" names no action.
#include <cstddef>
#include <cstdint>
#include <string>

#include "OFWebLinkAction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string_view specifier = OFWebLinkAction::resourceSpecifier(text);
    if (!specifier.empty() && text.substr(text.find(':') + 1) != specifier) __builtin_trap();
    const OFWebLinkAction link = OFWebLinkAction::fromResourceSpecifier(specifier);
    std::size_t questions = 0;
    for (char c : specifier) questions += c == '?';
    if (link.namesAction() != (questions <= 1)) __builtin_trap();
    if (!link.namesAction()) return 0;
    std::string joined = link.action();
    if (link.hasArguments()) {
        joined += "?";
        for (std::size_t i = 0; i < link.arguments().size(); ++i) joined += (i ? "&" : "") + link.arguments()[i];
    } else if (!link.arguments().empty()) {
        __builtin_trap();
    }
    if (joined != specifier) __builtin_trap();
    return 0;
}
