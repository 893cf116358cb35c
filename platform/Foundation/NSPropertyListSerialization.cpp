/*
 * Writes property-list graphs as XML text and picks the reader for incoming bytes. A "bplist"
 * prefix sends the input to the binary reader and anything else to the XML reader; the result
 * leaves as an autoreleased object, or as nullptr with an error text. The overloads for data
 * objects and files end in the one for raw bytes. Writing walks the graph recursively, appends to
 * one string and stops at the first value the format cannot hold. Validation runs that same walk
 * and drops the text.
 */
#include "Foundation/NSPropertyListSerialization.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSFileIO.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPropertyListInternal.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"

namespace ns_plist {

// Decodes one code point per round and gives up at the first bad one. Empty text passes.
bool isXMLText(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size(), i = 0;
    while (i < n) {
        unsigned char c = s[i];
        uint32_t cp;
        std::size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // The range starts at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms, so
            // two-byte sequences need no overlong check further down.
            cp = c & 0x1F;
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0F;
            len = 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07;
            len = 4;
        } else {
            return false;
        }
        // i < n holds here, so the subtraction cannot wrap. A sequence cut off by the end of the
        // text is refused before its missing bytes are read.
        if (n - i < len) return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits. For E2 82 AC, cp goes from 0x2 to 0x82 and
            // then to 0x20AC.
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        // The characters XML 1.0 allows.
        bool allowed = cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
                       (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
        if (!allowed) return false;
        i += len;
    }
    return true;
}

double minimumDate() { return static_cast<double>(NSDateSecondsFromFields({1, 1, 1, 0, 0, 0})); }

// The added second keeps the whole of the last second in range: 23:59:59.5 on 9999-12-31 is still
// accepted and is written as 23:59:59.
double dateLimit() { return static_cast<double>(NSDateSecondsFromFields({9999, 12, 31, 23, 59, 59})) + 1.0; }

}  // namespace ns_plist

namespace {

const char kXMLPlistHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

class Writer {
public:
    // On failure `out` keeps the part written so far, so callers must look at the result before
    // they use it.
    bool write(const NSObject* root, std::string& out, std::string& error) {
        out = kXMLPlistHeader;
        if (!value(root, 0, out)) {
            error = error_;
            return false;
        }
        out += "</plist>\n";
        return true;
    }

private:
    // Returns false so that callers can record the reason and leave in one statement.
    bool fail(const std::string& why) {
        error_ = why;
        return false;
    }

    static void indent(std::string& out, unsigned level) { out.append(level, '\t'); }

    // The whole string is checked before any of it is appended. Escaping byte by byte is sound
    // because the bytes of multi-byte UTF-8 sequences are all 0x80 or above and cannot match the
    // ASCII cases.
    bool text(const std::string& s, std::string& out) {
        if (!ns_plist::isXMLText(s)) return fail("a string holds text that XML cannot carry");
        for (char c : s) {
            switch (c) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                // Escaping this as well keeps "]]>" out of the output, which XML forbids in
                // character data.
                case '>': out += "&gt;"; break;
                // A raw carriage return would come back as a line feed.
                case '\r': out += "&#13;"; break;
                default: out += c;
            }
        }
        return true;
    }

    template <class T>
    static void number(T v, std::string& out) {
        // to_chars ignores the locale, so the decimal separator is a point everywhere. A 64-bit
        // integer needs at most 20 characters and the shortest form of a double at most 24, so the
        // buffer cannot run out and r.ec needs no check.
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, r.ptr);
    }

    // `level` is both the indentation and the nesting depth. The root is at 0, so levels 0 to 511
    // are accepted. The depth test has to stay ahead of the recursion, as nothing else stops a
    // collection that contains itself.
    bool value(const NSObject* obj, unsigned level, std::string& out) {
        if (level >= NSPropertyListMaxDepth)
            return fail("the property list nests too deeply (or a collection contains itself)");
        if (!obj) return fail("the property list holds nil");
        if (auto* s = NSCast<NSString>(obj)) {
            indent(out, level);
            out += "<string>";
            if (!text(s->string(), out)) return false;
            out += "</string>\n";
        } else if (auto* n = NSCast<NSNumber>(obj)) {
            indent(out, level);
            switch (n->kind()) {
                case NSNumber::Kind::Boolean: out += n->boolValue() ? "<true/>\n" : "<false/>\n"; return true;
                case NSNumber::Kind::Integer:
                    out += "<integer>";
                    number(n->longLongValue(), out);
                    out += "</integer>\n";
                    return true;
                case NSNumber::Kind::UnsignedInteger:
                    out += "<integer>";
                    // Values above 9223372036854775807 do not fit a long long, hence the separate
                    // case with the unsigned accessor.
                    number(n->unsignedLongLongValue(), out);
                    out += "</integer>\n";
                    return true;
                case NSNumber::Kind::Float:
                case NSNumber::Kind::Double: {
                    double d = n->doubleValue();
                    out += "<real>";
                    // These spellings, signs included, are ones that parseReal in the XML reader
                    // accepts. The sign of a NaN is dropped.
                    if (std::isnan(d))
                        out += "nan";
                    else if (std::isinf(d))
                        out += d > 0 ? "+infinity" : "-infinity";
                    else
                        number(d, out);  // the shortest text that reads back as the same double
                    out += "</real>\n";
                    return true;
                }
            }
        } else if (auto* d = NSCast<NSDate>(obj)) {
            double t = d->timeIntervalSinceReferenceDate();
            // The negated form also refuses NaN, which fails both comparisons. Passing this test
            // makes the cast to int64_t below well defined and keeps the year to four digits, the
            // only width parseDate reads.
            if (!(t >= ns_plist::minimumDate() && t < ns_plist::dateLimit()))
                return fail("a date outside the years 1 to 9999");
            // floor matters before the reference date: -0.5 becomes -1, the second in which the
            // instant lies, where a bare cast would give 0 and move the date forward.
            NSDateFields f = NSDateFieldsFromSeconds(static_cast<int64_t>(std::floor(t)));
            char buf[64];
            std::snprintf(buf, sizeof buf, "<date>%04d-%02d-%02dT%02d:%02d:%02dZ</date>\n", static_cast<int>(f.year),
                          f.month, f.day, f.hour, f.minute, f.second);
            indent(out, level);
            out += buf;
        } else if (auto* data = NSCast<NSData>(obj)) {
            indent(out, level);
            if (data->length() == 0) {
                out += "<data></data>\n";
                return true;
            }
            out += "<data>\n";
            std::string b64 = data->base64EncodedString();
            // append stops at the end of the string, so the last line may be shorter: 100
            // characters come out as lines of 76 and 24.
            for (std::size_t i = 0; i < b64.size(); i += 76) {
                indent(out, level);
                out.append(b64, i, 76);
                out += '\n';
            }
            indent(out, level);
            out += "</data>\n";
        } else if (auto* a = NSCast<NSArray>(obj)) {
            indent(out, level);
            if (a->empty()) {
                out += "<array/>\n";
                return true;
            }
            out += "<array>\n";
            for (NSObject* o : *a)
                if (!value(o, level + 1, out)) return false;
            indent(out, level);
            out += "</array>\n";
        } else if (auto* dict = NSCast<NSDictionary>(obj)) {
            indent(out, level);
            if (dict->empty()) {
                out += "<dict/>\n";
                return true;
            }
            out += "<dict>\n";
            for (auto [key, v] : *dict) {
                // A key and its value stand at the same level, since the format pairs them by
                // order and not by nesting.
                indent(out, level + 1);
                out += "<key>";
                if (!text(key, out)) return false;
                out += "</key>\n";
                if (!value(v, level + 1, out)) return false;
            }
            indent(out, level);
            out += "</dict>\n";
        } else {
            return fail("the property list holds an object of class " + obj->className());
        }
        return true;
    }

    std::string error_;
};

// The same graph with every array and dictionary mutable (the binary reader
// shares objects; this gives each place its own container).
Ref<NSObject> withMutableContainers(NSObject* obj) {
    // Children are converted before their container is built, and an object reached twice is
    // copied twice. The graph must be free of cycles, or the recursion would not end. Values that
    // are not containers are returned as they are and stay shared with the source.
    if (auto* a = NSCast<NSArray>(obj)) {
        std::vector<Ref<NSObject>> items;
        items.reserve(a->count());
        for (NSObject* o : *a) items.push_back(withMutableContainers(o));
        auto* m = new NSMutableArray();
        Ref<NSObject> owned = Ref<NSObject>::adopt(m);
        m->initWithVector(std::move(items));
        return owned;
    }
    if (auto* d = NSCast<NSDictionary>(obj)) {
        std::vector<std::pair<std::string, Ref<NSObject>>> entries;
        entries.reserve(d->count());
        for (auto [key, v] : *d) entries.emplace_back(key, withMutableContainers(v));
        auto* m = new NSMutableDictionary();
        Ref<NSObject> owned = Ref<NSObject>::adopt(m);
        m->initWithEntryVector(std::move(entries));
        return owned;
    }
    return obj;
}

}  // namespace

NSObject* NSPropertyListSerialization::propertyListWithData(const void* bytes, std::size_t length, std::string* error,
                                                            NSPropertyListMutabilityOptions options) {
    std::string why;
    Ref<NSObject> root;
    const auto* p = static_cast<const uint8_t*>(bytes);
    bool mutableContainers = options == NSPropertyListMutableContainers;
    // A null pointer with length 0 gets past this test and fails in the XML reader as an empty
    // document.
    if (!p && length) {
        why = "no bytes";
    } else if (length >= 6 && std::memcmp(p, "bplist", 6) == 0) {
        // Six bytes choose the binary branch and eight the version, so "bplist01" is reported as
        // an unsupported version and not as broken XML.
        if (length >= 8 && std::memcmp(p, "bplist00", 8) == 0) {
            root = ns_plist::readBinary(p, length, why);
            // Only binary input needs this second pass, as readXML takes the flag itself.
            if (root && mutableContainers) root = withMutableContainers(root.get());
        } else {
            why = "unsupported binary property list version";
        }
    } else {
        root = ns_plist::readXML(p, length, mutableContainers, why);
    }
    if (!root) {
        if (error) *error = why.empty() ? std::string("unreadable property list") : why;
        return nullptr;
    }
    // detach gives up the Ref's reference without releasing it, and autorelease passes it to the
    // pool, so the caller must retain the object to keep it.
    return root.detach()->autorelease();
}

NSObject* NSPropertyListSerialization::propertyListWithData(const NSData* data, std::string* error,
                                                            NSPropertyListMutabilityOptions options) {
    if (!data) {
        if (error) *error = "no data";
        return nullptr;
    }
    return propertyListWithData(data->bytes(), data->length(), error, options);
}

NSObject* NSPropertyListSerialization::propertyListWithContentsOfFile(const std::string& path, std::string* error,
                                                                      NSPropertyListMutabilityOptions options) {
    std::string content;
    if (!NSReadWholeFile(path, content)) {
        if (error) *error = "cannot read " + path;
        return nullptr;
    }
    return propertyListWithData(content.data(), content.size(), error, options);
}

NSData* NSPropertyListSerialization::dataWithPropertyList(const NSObject* root, std::string* error) {
    std::string out, why;
    Writer writer;
    if (!writer.write(root, out, why)) {
        if (error) *error = why;
        return nullptr;
    }
    return NSData::dataWithBytes(out.data(), out.size());
}

// Builds the complete text, so it costs about as much time and memory as writing. In return its
// answer cannot drift from that of dataWithPropertyList.
bool NSPropertyListSerialization::propertyListIsValid(const NSObject* root, std::string* error) {
    std::string out, why;
    Writer writer;
    if (writer.write(root, out, why)) return true;
    if (error) *error = why;
    return false;
}

bool NSPropertyListSerialization::writePropertyListToFile(const NSObject* root, const std::string& path,
                                                          bool atomically, std::string* error) {
    NSData* data = dataWithPropertyList(root, error);
    if (!data) return false;
    // Cleared first so that a failure that leaves errno alone is not reported with the text of an
    // older error.
    errno = 0;
    if (!data->writeToFile(path, atomically)) {
        // Saved before the message is built, because the string allocations may change errno.
        const int why = errno;
        if (error) *error = "cannot write " + path + (why ? std::string(": ") + std::strerror(why) : std::string());
        return false;
    }
    return true;
}
