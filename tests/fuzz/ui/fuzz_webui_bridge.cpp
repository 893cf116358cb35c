// The web screens' readers of page and server bytes. The first byte chooses
// the reader; the rest is its input:
//   0: a "vuzovedev" address read as the navigation stack reads it: every
//      key and value is free of "%20" and of the separators it split at;
//   1: an action address read as the web UI reads it (percent-escaped JSON):
//      escaping and unescaping give the text back;
//   2: a template or server body: what reaches the page is empty or a JSON
//      object that decodes again, and a string made into a script literal
//      holds no line end, no "</" and no bare quote;
//   3: an answer of the page's queue, read as the web UI dispatches it:
//      batches, nested or not, call at most one action per two bytes, each
//      named by its element;
//   4: a whole "vuzovedev" address read by the navigation stack, either host:
//      a screen's name holds no "/" and its options read as in 0.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "OFJavaScriptLiteral.h"
#include "OFJsonCoder.h"
#include "OFWebNavController.h"
#include "OFWebUIController.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void checkPlainOptions(NSURL* url) {
    NSDictionary* options = url ? OFWebNavController::optionsForAction(url) : nullptr;
    if (!options) return;
    for (const auto& [key, value] : *options) {
        check(!key.empty() && key.find('&') == std::string::npos && key.find('=') == std::string::npos);
        auto* text = dynamic_cast<NSString*>(value);
        check(text && text->string().find('&') == std::string::npos && text->string().find('=') == std::string::npos);
        check(key.find("%20") == std::string::npos && text->string().find("%20") == std::string::npos);
    }
}

void fuzzBridgeAddress(const std::string& input) { checkPlainOptions(NSURL::URLWithString("vuzovedev://action/x?" + input)); }

void fuzzWholeAddress(const std::string& input) {
    NSURL* url = NSURL::URLWithString("vuzovedev://" + input);
    if (!url) return;
    if (url->host() == "controller") check(OFWebNavController::controllerName(url).find('/') == std::string::npos);
    checkPlainOptions(url);
}

// What one element of a batch names, as the dispatch reads it.
std::string elementName(NSObject* element) {
    auto* action = dynamic_cast<NSDictionary*>(element);
    return action ? action->stringForKey("name") : std::string();
}

void fuzzQueueAnswer(const std::string& input) {
    NSURL* url = OFWebUIController::actionURL(input);
    if (!url) return;
    std::vector<std::pair<std::string, NSObject*>> pending{
        {OFWebUIController::actionName(url), OFWebUIController::optionsForAction(url)}};
    std::size_t dispatched = 0;
    while (!pending.empty()) {
        auto [name, options] = pending.back();
        pending.pop_back();
        ++dispatched;
        // Nested batches add their elements once: no text calls more
        // actions than it has room to name.
        check(dispatched <= input.size() / 2 + 1);
        if (name != "batch") continue;
        const auto actions = OFWebUIController::batchActions(options);
        auto* batch = dynamic_cast<NSDictionary*>(options);
        auto* list = batch ? dynamic_cast<NSArray*>(batch->objectForKey("actions")) : nullptr;
        // In order, one for each element that is an object.
        std::size_t at = 0;
        if (list)
            for (NSObject* element : *list) {
                if (!dynamic_cast<NSDictionary*>(element)) continue;
                check(at < actions.size() && actions[at].first == elementName(element));
                ++at;
            }
        check(at == actions.size());
        pending.insert(pending.end(), actions.rbegin(), actions.rend());
    }
}

void fuzzActionOptions(const std::string& input) {
    check(OFWebUIController::unescapeUrlEncoding(OFWebUIController::escapeUrlEncoding(input)) == input);
    NSURL* url = NSURL::URLWithString("vuzovedev://action/x?" + OFWebUIController::escapeUrlEncoding(input));
    if (url) (void)OFWebUIController::optionsForAction(url);
    NSURL* raw = NSURL::URLWithString("vuzovedev://action/x?" + input);
    if (raw) (void)OFWebUIController::optionsForAction(raw);
}

void fuzzBody(const std::string& input) {
    const std::string object = OFWebUIController::jsonObjectText(input);
    if (!object.empty()) {
        check(object.front() == '{' && object.back() == '}');
        check(dynamic_cast<NSDictionary*>(OFJsonCoder::decodeJson(object)) != nullptr);
    }
    for (char quote : {'\'', '"'}) {
        const std::string literal = OFJavaScriptLiteral::quoted(input, quote);
        check(literal.size() >= 2 && literal.front() == quote && literal.back() == quote);
        check(literal.find('\n') == std::string::npos && literal.find('\r') == std::string::npos);
        check(literal.find("</") == std::string::npos);
        // Every quote inside is escaped by an odd run of backslashes.
        for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
            if (literal[i] != quote) continue;
            std::size_t slashes = 0;
            while (slashes < i && literal[i - 1 - slashes] == '\\') ++slashes;
            check(slashes % 2 == 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    NSAutoreleasePool pool;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 5) {
    case 0: fuzzBridgeAddress(input); break;
    case 1: fuzzActionOptions(input); break;
    case 2: fuzzBody(input); break;
    case 3: fuzzQueueAnswer(input); break;
    default: fuzzWholeAddress(input); break;
    }
    return 0;
}
