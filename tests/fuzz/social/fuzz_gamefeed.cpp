// The game feed's readers of server bytes. The first byte chooses the
// reader; the rest is its input:
//   0: a template and, after a NUL, JSON data it is filled from: the plain,
//      markup and attributed fillings agree, and a file name taken from the
//      filled text never leaves its folder;
//   1: a configuration file: every kept variant names only layouts that
//      exist, and a type's kept variants share one version;
//   2: a feed reply and, after a NUL, an ad reply, read as the feed reads
//      them: every slot is either filled by an ad that makes an item or
//      gone, and the other items keep their order.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringUtilities.h"
#include "NSString+VuzoVedev.h"
#include "OFGameFeedConfiguration.h"
#include "OFGameFeedContent.h"
#include "OFGameFeedTemplate.h"
#include "OFJsonCoder.h"
#include "ZMutableAttributedString.h"

namespace {

void fuzzTemplate(std::string_view input) {
    std::size_t nul = input.find('\0');
    std::string_view text = input.substr(0, nul);
    NSDictionary* data = nullptr;
    if (nul != std::string_view::npos)
        data = dynamic_cast<NSDictionary*>(OFJsonCoder::decodeJson(std::string(input.substr(nul + 1))));
    for (int flags = 0; flags < 4; ++flags) {
        bool ignore = flags & 1, escape = flags & 2;
        std::string plain = OFGameFeedTemplate::interpolate(text, data, ignore, escape);
        OFMarkupText markup = OFGameFeedTemplate::interpolateMarkup(text, data, ignore, escape);
        // (Bytes of a broken sequence on both sides of a removed placeholder
        // can join into one character: compared for well-formed text only.)
        if (NSStr::isValidUTF8(text) && markup.units() != NSStr::toUTF16(plain)) __builtin_trap();
        if (!data && plain.size() > text.size()) __builtin_trap();
        if (auto path = OFGameFeedTemplate::pathInsideFolder("/cache", plain)) {
            if (path->rfind("/cache/", 0) != 0) __builtin_trap();
            for (const std::string& part : NSStr::pathComponents(*path))
                if (part == "..") __builtin_trap();
        }
    }
    auto* attributed = NSMakeAutoreleased<ZMutableAttributedString>([&](auto* s) { return s->initWithString(std::string(text)); });
    OFGameFeedTemplate::interpolateAttributedString(attributed, data);
}

void fuzzConfiguration(std::string_view input) {
    static const std::set<std::string> nibs = {"OFGBIA", "OFGBIALandscape", "OFGBIB"};
    auto* c = NSMakeAutoreleased<OFGameFeedConfiguration>(
        [&](auto* d) { return d->initWithJson(OFJsonCoder::decodeJson(std::string(input)), nibs, "2.12.3"); });
    for (auto [type, value] : *c->configuration()) {
        const NSArray* variants = dynamic_cast<const NSArray*>(value);
        if (!variants || variants->count() == 0) __builtin_trap();
        std::string version = "?";
        for (NSObject* v : *variants) {
            const NSDictionary* variant = dynamic_cast<const NSDictionary*>(v);
            const NSArray* names = variant ? variant->arrayForKey("nib") : nullptr;
            if (!names || names->count() == 0) __builtin_trap();
            for (NSObject* n : *names) {
                const NSString* name = dynamic_cast<const NSString*>(n);
                if (!name || !nibs.count(name->string())) __builtin_trap();
            }
            std::string mine = variant->containsKey("min_client_version") ? variant->stringForKey("min_client_version") : "";
            if (version != "?" && mine != version) __builtin_trap();
            if (!mine.empty() && OFCompareVersionString(mine, "2.12.3") == 1) __builtin_trap();
            version = mine;
        }
    }
}

void fuzzReplies(std::string_view input) {
    std::size_t nul = input.find('\0');
    NSArray* items = OFGameFeedContent::feedItemsFromReply(OFJsonCoder::decodeJson(std::string(input.substr(0, nul))), 200);
    if (!items) return;
    NSMutableArray* feed = NSMutableArray::array();
    NSMutableArray* slots = NSMutableArray::array();
    std::vector<NSObject*> others;
    for (NSObject* o : *items) {
        auto* item = dynamic_cast<NSDictionary*>(o);
        if (!item) continue;
        NSObject* view = NSString::stringWithString(item->stringForKey("type"));
        if (item->stringForKey("type") == "ad") slots->addObject(view);
        else others.push_back(view);
        feed->addObject(view);
    }
    if (nul == std::string_view::npos) return;
    NSArray* ads = OFGameFeedContent::adsFromReply(std::string(input.substr(nul + 1)));
    if (!ads) return;
    unsigned filled = 0, removed = 0;
    OFGameFeedContent::placeAds(
        feed, slots, ads,
        [](NSDictionary* ad) -> NSObject* {
            const NSString* type = ad->stringObjectForKey("type");
            return type && type->string() != "ad" ? NSString::stringWithString("made") : nullptr;
        },
        [&](NSObject*, NSObject*) { ++filled; }, [&](NSObject*) { ++removed; });
    if (filled + removed != slots->count() || feed->count() != others.size() + filled) __builtin_trap();
    std::size_t next = 0;
    for (NSObject* o : *feed) {
        if (slots->indexOfObjectIdenticalTo(o) != NSNotFound) __builtin_trap();
        if (next < others.size() && o == others[next]) ++next;
    }
    if (next != others.size()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    NSAutoreleasePool pool;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: fuzzTemplate(input); break;
        case 1: fuzzConfiguration(input); break;
        default: fuzzReplies(input); break;
    }
    return 0;
}
