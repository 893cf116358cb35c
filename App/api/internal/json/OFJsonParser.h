#pragma once
// yajl's events as delegate calls: nulls as NSNull, booleans as boolean
// NSNumbers, numbers as the NSString of their characters, strings and keys as
// NSStrings. Comments are allowed and strings must be UTF-8. Nesting deeper
// than kOFJsonMaxDepth stops the parse as an error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/NSString.h"
#include "Foundation/Ref.h"

class NSData;
class OFJsonParserDelegate;

constexpr int kOFJsonMaxDepth = 128;

class OFJsonParser : public NSObject {
    NS_CLASS(OFJsonParser, NSObject)

    OFJsonParser();
    bool init() override;
    // Hands yajl's events straight to `yajlCallbacks` (a yajl_callbacks table
    // that outlives the parser) with `context` as their context, skipping the
    // delegate calls: for a delegate that keeps its own table. False when the
    // parser was initialised already.
    bool initWithCallbacks(const void* yajlCallbacks, void* context);
    ~OFJsonParser() override;

    // Each answers false after logging (level 100) when the text is not JSON.
    bool parse(const std::string& text);
    bool parseData(const NSData* data);
    bool parseBytes(const void* bytes, std::size_t length);
    // Tells yajl the text has ended.
    bool finishParsing();
    // Whether yajl's handle has been made: only once text is fed in.
    bool hasIncrementalHandle() const { return handle_ != nullptr; }

    OFJsonParserDelegate* delegate() const { return delegate_; }
    void setDelegate(OFJsonParserDelegate* delegate) { delegate_ = delegate; }

    // Used by the callbacks of every event table. A level entered past
    // kOFJsonMaxDepth answers false: the callback then stops the parse.
    bool enterLevel() { return ++depth_ <= kOFJsonMaxDepth; }
    void leaveLevel() { --depth_; }
    // Reused for every key a delegate takes as a std::string.
    std::string keyBuffer;
    // The two booleans, made once per parser: numbers are immutable, so a
    // document of many flags shares them.
    NSObject* booleanValue(bool b);
    // A new NSString of the bytes, owned by the caller alone.
    Ref<NSObject> stringValue(const char* bytes, std::size_t length);

private:
    bool report(int status, const unsigned char* bytes, std::size_t length);
    bool makeHandle();

    Ref<NSObject> booleans_[2];
    int depth_ = 0;
    void* handle_ = nullptr;
    // yajl's event table and context, for the handle when it is made.
    const void* callbacks_ = nullptr;
    void* context_ = nullptr;
    OFJsonParserDelegate* delegate_ = nullptr;
};
