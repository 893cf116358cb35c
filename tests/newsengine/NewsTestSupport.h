#pragma once
// Helpers shared by the news tests: feeds from text, fixtures by name.
#include <string>

#include "FPFeed.h"
#include "FPParser.h"
#include "Foundation/NSData.h"
#include "Foundation/NSError.h"
#include "Foundation/NSFileManager.h"
#include "TestPaths.h"

inline std::string newsFixture(const std::string& name) {
    std::string bytes;
    NSFileManager::defaultManager()->contentsAtPath(fixturePath("news/" + name), bytes);
    return bytes;
}

// The parse of `xml`: the feed or nullptr, with the error's code and text.
struct ParseResult {
    FPFeed* feed = nullptr;
    long code = 0;
    std::string message;
};

inline ParseResult parseFeed(const std::string& xml) {
    ParseResult r;
    NSError* error = nullptr;
    r.feed = FPParser::parsedFeedWithData(NSData::dataWithBytes(xml.data(), xml.size()), &error);
    if (error) {
        r.code = error->code();
        r.message = error->localizedDescription();
        EXPECT_EQ(error->domain(), FPParserErrorDomain);
    }
    return r;
}

// An RSS 2.0 document around a channel body.
inline std::string rss(const std::string& channelBody, const std::string& version = "2.0") {
    return "<?xml version=\"1.0\"?>\n<rss version=\"" + version + "\">\n<channel>\n" + channelBody + "\n</channel>\n</rss>\n";
}
