/*
 * Splits a link's text by plain searching, without decoding anything. A second question mark
 * returns the default object, which names no action.
 */
#include "OFWebLinkAction.h"

OFWebLinkAction OFWebLinkAction::fromResourceSpecifier(std::string_view specifier) {
    OFWebLinkAction link;
    const std::size_t question = specifier.find('?');
    if (question != std::string_view::npos && specifier.find('?', question + 1) != std::string_view::npos) return link;
    link.namesAction_ = true;
    link.action_ = std::string(specifier.substr(0, question));
    if (question == std::string_view::npos) return link;
    link.hasArguments_ = true;
    std::string_view rest = specifier.substr(question + 1);
    // Runs at least once, so "push?" gives one empty argument and "push?a&&b" gives a, an empty
    // one and b.
    for (;;) {
        const std::size_t amp = rest.find('&');
        link.arguments_.emplace_back(rest.substr(0, amp));
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return link;
}

std::string_view OFWebLinkAction::resourceSpecifier(std::string_view url) {
    const std::size_t colon = url.find(':');
    return colon == std::string_view::npos ? std::string_view() : url.substr(colon + 1);
}
