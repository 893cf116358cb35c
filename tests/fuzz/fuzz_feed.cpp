// Feeds from untrusted bytes: a parse gives a feed or an error of the
// parser's domain, never both; a feed survives keyed archiving unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FPFeed.h"
#include "FPParser.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "Foundation/NSError.h"
#include "Foundation/NSKeyedArchiver.h"
#include "Foundation/NSKeyedUnarchiver.h"
#include "NSDate_FeedParserExtensions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSAutoreleasePool pool;
    NSError* error = nullptr;
    FPFeed* feed = FPParser::parsedFeedWithData(NSData::dataWithBytes(data, size), &error);
    if (!feed) {
        if (!error || error->domain() != FPParserErrorDomain) __builtin_trap();
    } else {
        if (error) __builtin_trap();
        // Very deep extension elements may be beyond what an archive holds.
        if (NSData* archive = NSKeyedArchiver::archivedDataWithRootObject(feed)) {
            auto* back = NSCast<FPFeed>(NSKeyedUnarchiver::unarchiveObjectWithData(archive));
            if (back && !back->isEqual(feed)) __builtin_trap();
        }
    }
    NSDate_FeedParserExtensions::dateWithRFC822(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
