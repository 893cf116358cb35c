// The web screens' readers of page and server bytes. The first byte chooses
// the reader; the rest is its input:
//   0: a "vuzovedev" address read as the navigation stack reads it: every
//      key and value is free of "%20" and of the separators it split at;
//   1: an action address read as the web UI reads it (percent-escaped JSON):
//      escaping and unescaping give the text back;
//   2: a template or server body: what reaches the page is empty or a JSON
//      object that decodes again, and a string made into a script literal
//      holds no line end, no "</" and no bare quote.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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

void fuzzBridgeAddress(const std::string& input) {
    NSURL* url = NSURL::URLWithString("vuzovedev://action/x?" + input);
    NSDictionary* options = url ? OFWebNavController::optionsForAction(url) : nullptr;
    if (!options) return;
    for (const auto& [key, value] : *options) {
        check(!key.empty() && key.find('&') == std::string::npos && key.find('=') == std::string::npos);
        auto* text = dynamic_cast<NSString*>(value);
        check(text && text->string().find('&') == std::string::npos && text->string().find('=') == std::string::npos);
        check(key.find("%20") == std::string::npos && text->string().find("%20") == std::string::npos);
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
    switch (data[0] % 3) {
    case 0: fuzzBridgeAddress(input); break;
    case 1: fuzzActionOptions(input); break;
    default: fuzzBody(input); break;
    }
    return 0;
}
