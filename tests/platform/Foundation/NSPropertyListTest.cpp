/*
 * Tests the reading and writing of property lists in XML and the reading of binary ones, including
 * what each refuses. Many tests are tables: a row pairs an input with the expected value or a
 * piece of the error text, and SCOPED_TRACE names the row when it fails. parse and xml go through
 * the serializer, wrap supplies the document around an XML body, and BPlist puts binary files
 * together byte by byte. With BPlist the order counts: set the widths, add the objects, use the
 * numbers add returns as references, then call build.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNull.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSSet.h"
#include "Foundation/NSString.h"
#include "TestPaths.h"

namespace {

NSString* plistStr(const std::string& s) { return NSString::stringWithString(s); }
NSNumber* plistNum(long long v) { return NSNumber::numberWithLongLong(v); }

// A null result means failure; the reason goes into error when a caller passes one. Containers
// come back immutable unless options ask otherwise.
NSObject* parse(const std::string& text, std::string* error = nullptr,
                NSPropertyListMutabilityOptions options = NSPropertyListImmutable) {
    return NSPropertyListSerialization::propertyListWithData(text.data(), text.size(), error, options);
}

std::string xml(NSObject* root) {
    NSData* d = NSPropertyListSerialization::dataWithPropertyList(root, nullptr);
    return d ? std::string(d->view()) : std::string("(failed)");
}

// The body follows the opening tag directly, with no white space of its own, and stands beside
// nothing else, so an empty body makes a list that holds no value and two elements make one with
// too many.
std::string wrap(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" +
           body + "</plist>\n";
}

// Equal, and every number kept its kind (boolean, integer or real).
bool sameKinds(const NSObject* a, const NSObject* b) {
    // Looks at kinds alone: 3 and 4 pass, 3 and 3.0 do not. Callers pair it with isEqual, which
    // compares the values.
    if (auto* x = NSCast<NSNumber>(a)) {
        auto* y = NSCast<NSNumber>(b);
        return y && x->isBoolean() == y->isBoolean() && x->isReal() == y->isReal();
    }
    if (auto* x = NSCast<NSArray>(a)) {
        auto* y = NSCast<NSArray>(b);
        if (!y || x->count() != y->count()) return false;
        for (unsigned i = 0; i < x->count(); ++i)
            if (!sameKinds(x->objectAtIndex(i), y->objectAtIndex(i))) return false;
        return true;
    }
    if (auto* x = NSCast<NSDictionary>(a)) {
        auto* y = NSCast<NSDictionary>(b);
        // allKeys gives the keys in order, so the same keys in another order already fail here.
        if (!y || x->allKeys() != y->allKeys()) return false;
        for (auto [k, v] : *x)
            if (!sameKinds(v, y->objectForKey(k))) return false;
        return true;
    }
    // Strings, dates, data and the like have no kind to lose; a mismatch of these is left to
    // isEqual.
    return true;
}

// A tiny encoder of binary property lists, object by object, so the tests
// can build both good files and precisely broken ones.
class BPlist {
public:
    // Bytes per object reference. array, set and dict write it into their encoding, so set it
    // before adding a container; with 1 byte the highest object number is 255.
    unsigned refSize = 1;
    // Bytes per entry of the offset table, read only by build. With 1 byte each object has to
    // start below offset 256, as be would cut a larger one.
    unsigned offsetSize = 1;

    // The number returned is the object's place in the file, which references and build's top use.
    // A container may name objects that are added later; the loop and chain cases do so.
    unsigned add(const std::string& encoded) {
        objects_.push_back(encoded);
        return static_cast<unsigned>(objects_.size() - 1);
    }

    // Big-endian, the low n bytes of v: be(0x102, 2) gives 01 02. Higher bytes are dropped without
    // notice, and n may be at most 8, since a larger shift of a 64-bit value is undefined.
    static std::string be(uint64_t v, unsigned n) {
        std::string out(n, '\0');
        for (unsigned i = 0; i < n; ++i) out[n - 1 - i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        return out;
    }
    // Type in the high four bits, count in the low four: the four letters of "name" give 0x54. The
    // low value 15 is reserved to say that an integer object with the count follows, so 20
    // characters give 5F 13 and then eight bytes ending in 14.
    static std::string marker(uint8_t kind, uint64_t count) {
        if (count < 15) return std::string(1, static_cast<char>((kind << 4) | count));
        return std::string(1, static_cast<char>((kind << 4) | 0xF)) + "\x13" + be(count, 8);
    }
    static std::string ascii(const std::string& s) { return marker(0x5, s.size()) + s; }
    static std::string utf16(const std::u16string& s) {
        // The count is in 16-bit units and not in characters, so one outside the basic plane
        // counts twice.
        std::string out = marker(0x6, s.size());
        for (char16_t c : s) out += be(c, 2);
        return out;
    }
    static std::string integer(int64_t v, unsigned bytes) {
        // The low bits hold the power of two: 1, 2, 4 and 8 bytes give 0 to 3, and any other width
        // is taken as 16.
        unsigned nibble = bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : bytes == 8 ? 3 : 4;
        std::string out(1, static_cast<char>(0x10 | nibble));
        // be yields eight bytes at most, so the high half is written on its own as sign extension:
        // eight FF bytes for -7, zeros for a positive value.
        if (bytes == 16) {
            out += be(v < 0 ? ~0ull : 0, 8);
            out += be(static_cast<uint64_t>(v), 8);
            return out;
        }
        out += be(static_cast<uint64_t>(v), bytes);
        return out;
    }
    static std::string real(double d) {
        uint64_t bits;
        // Copies the bit pattern, as a cast would convert the value; the 3 in 0x23 stands for 2^3
        // bytes.
        std::memcpy(&bits, &d, 8);
        std::string out(1, '\x23');
        out += be(bits, 8);
        return out;
    }
    static std::string real32(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        std::string out(1, '\x22');
        out += be(bits, 4);
        return out;
    }
    // Seconds from the reference date, 1 January 2001 UTC, as a double; a fraction survives,
    // unlike in the XML form.
    static std::string date(double d) {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        std::string out(1, '\x33');
        out += be(bits, 8);
        return out;
    }
    static std::string data(const std::string& bytes) { return marker(0x4, bytes.size()) + bytes; }
    std::string refs(uint8_t kind, const std::vector<unsigned>& items) const {
        std::string out = marker(kind, items.size());
        for (unsigned r : items) out += be(r, refSize);
        return out;
    }
    std::string array(const std::vector<unsigned>& items) const { return refs(0xA, items); }
    std::string set(const std::vector<unsigned>& items) const { return refs(0xC, items); }
    // The count is the number of pairs, and all keys come before all values. The reader finds the
    // values by that count, so both lists need the same length.
    std::string dict(const std::vector<unsigned>& keys, const std::vector<unsigned>& values) const {
        std::string out = marker(0xD, keys.size());
        for (unsigned r : keys) out += be(r, refSize);
        for (unsigned r : values) out += be(r, refSize);
        return out;
    }

    // The file; the trailer's fields can be overridden to break it.
    std::string build(uint64_t top, int64_t objectCount = -1, int64_t tableOffset = -1) const {
        // Layout: an eight-byte header, the objects back to back, the offset table, then a 32-byte
        // trailer. Object n's start is noted as it is appended, which makes table entry n match
        // the number add returned.
        std::string out = "bplist00";
        std::vector<uint64_t> offsets;
        for (const auto& o : objects_) {
            offsets.push_back(out.size());
            out += o;
        }
        uint64_t table = out.size();
        for (uint64_t off : offsets) out += be(off, offsetSize);
        // The trailer: six zero bytes, two width bytes, then three eight-byte numbers, 32 in all.
        // Counted from the end of the file, the offset width is byte 26 and the reference width
        // byte 25, the places that the malformed cases patch.
        out += std::string(6, '\0');
        out += static_cast<char>(offsetSize);
        out += static_cast<char>(refSize);
        out += be(objectCount < 0 ? objects_.size() : static_cast<uint64_t>(objectCount), 8);
        out += be(top, 8);
        out += be(tableOffset < 0 ? table : static_cast<uint64_t>(tableOffset), 8);
        return out;
    }

private:
    std::vector<std::string> objects_;
};

}  // namespace

TEST(NSPropertyList, EveryValueTypeRoundTripsThroughXML) {
    const double inf = std::numeric_limits<double>::infinity();
    std::string binary;
    // All 256 byte values, so that Base64 has to carry zeros and bytes above 127 too.
    for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
    struct Case {
        const char* name;
        NSObject* value;
    };
    const Case cases[] = {
        {"plain string", plistStr("hello")},
        {"empty string", plistStr("")},
        {"markup characters", plistStr("a < b && c > d ]]> \"q\" 'a'")},
        {"whitespace kept exactly", plistStr("  lead\n\tmiddle  \n\ntrail  ")},
        {"carriage returns", plistStr("one\r\ntwo\rthree")},
        {"unicode", plistStr("Gr\xC3\xBCn \xE2\x82\xAC \xF0\x9F\x90\xA6")},
        {"zero", plistNum(0)},
        {"negative", plistNum(-42)},
        {"smallest integer", plistNum(LLONG_MIN)},
        {"largest integer", plistNum(LLONG_MAX)},
        {"largest unsigned", NSNumber::numberWithUnsignedLongLong(ULLONG_MAX)},
        {"true", NSNumber::numberWithBool(true)},
        {"false", NSNumber::numberWithBool(false)},
        {"tenth", NSNumber::numberWithDouble(0.1)},
        {"float tenth", NSNumber::numberWithFloat(0.1f)},
        {"third", NSNumber::numberWithDouble(1.0 / 3.0)},
        {"integral real", NSNumber::numberWithDouble(3.0)},
        {"negative zero", NSNumber::numberWithDouble(-0.0)},
        {"huge", NSNumber::numberWithDouble(1.7976931348623157e308)},
        {"denormal", NSNumber::numberWithDouble(5e-324)},
        {"infinity", NSNumber::numberWithDouble(inf)},
        {"minus infinity", NSNumber::numberWithDouble(-inf)},
        {"not a number", NSNumber::numberWithDouble(std::nan(""))},
        {"reference date", NSDate::dateWithTimeIntervalSinceReferenceDate(0)},
        {"a date", NSDate::dateWithTimeIntervalSince1970(1300000000)},
        {"before the reference date", NSDate::dateWithTimeIntervalSinceReferenceDate(-86401)},
        {"earliest date", NSDate::distantPast()},
        {"empty data", NSData::data()},
        {"all bytes", NSData::dataWithBytes(binary.data(), binary.size())},
        {"empty array", NSArray::array()},
        {"empty dictionary", NSDictionary::dictionary()},
        {"nested",
         NSDictionary::dictionaryWithEntries(
             {{"list", NSArray::arrayWithObjects({plistNum(1), NSArray::arrayWithObjects({plistStr("deep")}), NSDictionary::dictionary()})},
              {"<&>", plistStr("key with markup")},
              {"", plistStr("empty key")},
              {"flag", NSNumber::numberWithBool(false)}})},
    };
    // Also gathers each value under its row's name, so that the whole table is written and read
    // once more as a single nested list.
    NSMutableDictionary* all = NSMutableDictionary::dictionary();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        all->setObject(c.value, c.name);
        std::string error;
        NSData* data = NSPropertyListSerialization::dataWithPropertyList(c.value, &error);
        ASSERT_NE(data, nullptr) << error;
        NSObject* back = NSPropertyListSerialization::propertyListWithData(data, &error);
        ASSERT_NE(back, nullptr) << error << "\n" << data->view();
        // For the not-a-number row this needs an isEqual that holds NaN equal to NaN, which == on
        // doubles does not.
        EXPECT_TRUE(back->isEqual(c.value)) << data->view();
        EXPECT_TRUE(sameKinds(back, c.value)) << data->view();
        EXPECT_EQ(back->className(), c.value->className());
    }
    NSObject* back = parse(xml(all));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEqual(all));
    EXPECT_TRUE(sameKinds(back, all));  // also keeps the key order
}

TEST(NSPropertyList, WritesTheUsualXMLForm) {
    // Keys are expected in the order given here. The date half a second before the reference date
    // has to round down to 23:59:59 of the day before, not toward zero, which would give midnight.
    NSDictionary* d = NSDictionary::dictionaryWithEntries(
        {{"name", plistStr("bird")},
         {"seeds", plistNum(12)},
         {"speed", NSNumber::numberWithFloat(1.5f)},
         {"sound", NSNumber::numberWithBool(true)},
         {"since", NSDate::dateWithTimeIntervalSinceReferenceDate(-0.5)},
         {"blob", NSData::dataWithBytes("Man", 3)},
         {"kinds", NSArray::arrayWithObjects({plistNum(1), NSArray::array()})},
         {"empty", NSDictionary::dictionary()}});
    // Compared byte by byte, so tabs and line ends count: entries of the outermost dictionary
    // stand one tab in, those of the array two, and Base64 text lines up with its data tag.
    EXPECT_EQ(xml(d),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
              "<plist version=\"1.0\">\n"
              "<dict>\n"
              "\t<key>name</key>\n"
              "\t<string>bird</string>\n"
              "\t<key>seeds</key>\n"
              "\t<integer>12</integer>\n"
              "\t<key>speed</key>\n"
              "\t<real>1.5</real>\n"
              "\t<key>sound</key>\n"
              "\t<true/>\n"
              "\t<key>since</key>\n"
              "\t<date>2000-12-31T23:59:59Z</date>\n"
              "\t<key>blob</key>\n"
              "\t<data>\n"
              "\tTWFu\n"
              "\t</data>\n"
              "\t<key>kinds</key>\n"
              "\t<array>\n"
              "\t\t<integer>1</integer>\n"
              "\t\t<array/>\n"
              "\t</array>\n"
              "\t<key>empty</key>\n"
              "\t<dict/>\n"
              "</dict>\n"
              "</plist>\n");
}

TEST(NSPropertyList, WritingRefusesWhatCannotBeReadBack) {
    NSMutableArray* self = NSMutableArray::array();
    self->addObject(self);  // a cycle
    NSArray* deep = NSArray::array();
    // Starts from one array and wraps it NSPropertyListMaxDepth + 5 times, past the limit without
    // being endless like the cycle.
    for (unsigned i = 0; i < NSPropertyListMaxDepth + 5; ++i) deep = NSArray::arrayWithObject(deep);
    struct Case {
        const char* name;
        NSObject* value;
        const char* error;
    };
    // Strings are held as raw bytes, so invalid UTF-8 can reach the writer and has to be caught
    // there. The key with a NUL is built with an explicit length, since a literal would end at the
    // NUL.
    const Case cases[] = {
        {"a set", NSArray::arrayWithObject(NSSet::set()), "class NSSet"},
        {"null", NSDictionary::dictionaryWithObject(NSNull::null(), "k"), "class NSNull"},
        {"plain object", NSCreate<NSObject>(), "class NSObject"},
        {"control character", plistStr("a\x01"), "XML cannot carry"},
        {"invalid UTF-8", plistStr("\xff"), "XML cannot carry"},
        {"overlong UTF-8", plistStr("\xC0\xAF"), "XML cannot carry"},
        {"encoded surrogate", plistStr("\xED\xA0\x80"), "XML cannot carry"},
        {"U+FFFE", plistStr("\xEF\xBF\xBE"), "XML cannot carry"},
        {"key with a NUL", NSDictionary::dictionaryWithObject(plistNum(1), std::string("a\0b", 3)), "XML cannot carry"},
        {"year 10000", NSDate::dateWithTimeIntervalSinceReferenceDate(3e11), "years 1 to 9999"},
        {"before year 1", NSDate::dateWithTimeIntervalSinceReferenceDate(-7e10), "years 1 to 9999"},
        {"date NaN", NSDate::dateWithTimeIntervalSinceReferenceDate(std::nan("")), "years 1 to 9999"},
        {"cycle", self, "nests too deeply"},
        {"too deep", deep, "nests too deeply"},
        {"nil", nullptr, "nil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(NSPropertyListSerialization::dataWithPropertyList(c.value, &error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // The check without writing has to turn down the same values as the writer.
        EXPECT_FALSE(NSPropertyListSerialization::propertyListIsValid(c.value));
    }
    // The array holds a reference to itself; without emptying it the count would never reach zero.
    self->removeAllObjects();
}

TEST(NSPropertyList, ReadsTheDetailsOfXML) {
    struct Case {
        const char* body;
        NSObject* expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Reals outside the range of a double are no error: 1e400 becomes infinity and -1e-400 becomes
    // minus zero, sign kept. Integers run from LLONG_MIN up to ULLONG_MAX. The date is the last
    // second of a leap day.
    const Case cases[] = {
        {"<integer> 42\n</integer>", plistNum(42)},
        {"<integer>+7</integer>", plistNum(7)},
        {"<integer>-9223372036854775808</integer>", plistNum(LLONG_MIN)},
        {"<integer>18446744073709551615</integer>", NSNumber::numberWithUnsignedLongLong(ULLONG_MAX)},
        {"<real>.5</real>", NSNumber::numberWithDouble(0.5)},
        {"<real>5.</real>", NSNumber::numberWithDouble(5)},
        {"<real>-2.5E+2</real>", NSNumber::numberWithDouble(-250)},
        {"<real>1e400</real>", NSNumber::numberWithDouble(inf)},
        {"<real>-1e-400</real>", NSNumber::numberWithDouble(-0.0)},
        {"<real>0.000001e-400</real>", NSNumber::numberWithDouble(0.0)},
        {"<real>-Infinity</real>", NSNumber::numberWithDouble(-inf)},
        {"<real>NaN</real>", NSNumber::numberWithDouble(std::nan(""))},
        {"<string>  a \n b\t</string>", plistStr("  a \n b\t")},
        {"<string>&lt;&amp;&gt;&quot;&apos;&#233;&#x1F426;</string>", plistStr("<&>\"'\xC3\xA9\xF0\x9F\x90\xA6")},
        {"<string><![CDATA[<raw> & ]]></string>", plistStr("<raw> & ")},
        {"<string/>", plistStr("")},
        {"<data>\n  TW\n  Fu\n</data>", NSData::dataWithBytes("Man", 3)},
        {"<date>2000-02-29T23:59:59Z</date>", NSDate::dateWithTimeIntervalSince1970(951868799)},
        {"<dict><key>a</key><integer>1</integer><key>b</key><true/><key>a</key><integer>2</integer></dict>",
         NSDictionary::dictionaryWithEntries({{"a", plistNum(2)}, {"b", NSNumber::numberWithBool(true)}})},
        {"<array><!-- a comment --><?pi x?><false/></array>", NSArray::arrayWithObject(NSNumber::numberWithBool(false))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        std::string error;
        NSObject* got = parse(wrap(c.body), &error);
        ASSERT_NE(got, nullptr) << error;
        EXPECT_TRUE(got->isEqual(c.expected)) << got->description();
    }
    // Later duplicates keep the first place.
    auto* d = NSCast<NSDictionary>(parse(wrap(cases[18].body)));
    // cases[18] is the row with the key a twice, picked by position, so a row put in before it has
    // to move the index. The second a replaces the value 1 by 2 but stays ahead of b.
    EXPECT_EQ(d->allKeys(), (std::vector<std::string>{"a", "b"}));
    // A bare value without the <plist> wrapper, and a document in UTF-16.
    EXPECT_TRUE(parse("<string>x</string>")->isEqual(plistStr("x")));
    // The mark FF FE announces little-endian UTF-16; the loop makes each ASCII character two bytes
    // by adding a zero high byte.
    std::string doc = "\xFF\xFE";
    for (char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist><string>w</string></plist>")) {
        doc += c;
        doc += '\0';
    }
    NSObject* utf16 = parse(doc);
    ASSERT_NE(utf16, nullptr);
    EXPECT_TRUE(utf16->isEqual(plistStr("w")));
}

TEST(NSPropertyList, MalformedXMLFailsWithAnError) {
    std::string deep;
    // Opened and never closed: the reader has to stop at its depth limit, long before it reaches
    // the missing end tags.
    for (int i = 0; i < 100000; ++i) deep += "<array>";
    std::string justDeepEnough, oneTooDeep;
    // Exactly NSPropertyListMaxDepth arrays still parse and one more fails, so the limit is
    // inclusive and the plist element around them does not count.
    for (unsigned i = 0; i < NSPropertyListMaxDepth; ++i) justDeepEnough = "<array>" + justDeepEnough + "</array>";
    oneTooDeep = "<array>" + justDeepEnough + "</array>";
    ASSERT_NE(parse(wrap(justDeepEnough)), nullptr);

    struct Case {
        const char* name;
        std::string doc;
        const char* error;
    };
    // Limits are tested one step out: 18446744073709551616 is ULLONG_MAX + 1 and
    // -9223372036854775809 is LLONG_MIN - 1. TWFuT leaves one Base64 character over, six bits that
    // cannot make a byte. The entity rows expect the declaration itself to be refused, before
    // anything is expanded or fetched.
    const Case cases[] = {
        {"empty input", "", "XML error"},
        {"not XML", "hello", "XML error"},
        {"truncated", "<plist><dict><key>a</key>", "XML error"},
        {"mismatched tags", wrap("<array><string>a</string></dict>"), "XML error"},
        {"key without value", wrap("<dict><key>a</key></dict>"), "<key>a</key> has no value"},
        {"two keys", wrap("<dict><key>a</key><key>b</key><true/></dict>"), "<key>a</key> has no value"},
        {"value without key", wrap("<dict><string>x</string></dict>"), "without a <key>"},
        {"key in array", wrap("<array><key>a</key></array>"), "<key> outside a dictionary"},
        {"key as root", "<key>a</key>", "<key> outside a dictionary"},
        {"unknown element", wrap("<dict><key>a</key><foo/></dict>"), "unknown element <foo>"},
        {"element in a string", wrap("<string>a<b/></string>"), "unknown element <b>"},
        {"value in a string", wrap("<string>a<true/></string>"), "<true> inside <string>"},
        {"nested plist", wrap("<plist><true/></plist>"), "<plist> inside"},
        {"two values", wrap("<string>a</string><string>b</string>"), "more than one value"},
        {"empty plist", wrap(""), "holds no value"},
        {"text in an array", wrap("<array>words</array>"), "text inside <array>"},
        {"text in true", wrap("<true>yes</true>"), "text inside <true>"},
        {"not an integer", wrap("<integer>12a</integer>"), "not an integer"},
        {"empty integer", wrap("<integer></integer>"), "not an integer"},
        {"hex integer", wrap("<integer>0x10</integer>"), "not an integer"},
        {"integer overflow", wrap("<integer>18446744073709551616</integer>"), "not an integer"},
        {"integer underflow", wrap("<integer>-9223372036854775809</integer>"), "not an integer"},
        {"two points", wrap("<real>1.5.2</real>"), "not a number"},
        {"bare exponent", wrap("<real>e5</real>"), "not a number"},
        {"empty exponent", wrap("<real>1e</real>"), "not a number"},
        {"bad base64", wrap("<data>@@@@</data>"), "malformed Base64"},
        {"dangling base64", wrap("<data>TWFuT</data>"), "malformed Base64"},
        {"february 30", wrap("<date>2020-02-30T00:00:00Z</date>"), "not a date"},
        {"no time", wrap("<date>2020-01-01</date>"), "not a date"},
        {"hour 24", wrap("<date>2020-01-01T24:00:00Z</date>"), "not a date"},
        {"year 0", wrap("<date>0000-01-01T00:00:00Z</date>"), "not a date"},
        {"billion laughs",
         "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
         "<plist><string>&b;</string></plist>",
         "entity declarations are not allowed"},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<plist><string>&x;</string></plist>",
         "entity declarations are not allowed"},
        {"undefined entity", wrap("<string>&nope;</string>"), "nope"},
        {"too deep", wrap(oneTooDeep), "nested too deeply"},
        {"very deep", wrap(deep), "nested too deeply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(parse(c.doc, &error), nullptr);
        // Only a piece of the message is compared, enough to show that the row failed for its own
        // reason and not for an earlier one.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(NSPropertyList, FilesAndTheRootTheCallerAsksFor) {
    ScratchDir dir;
    NSDictionary* d = NSDictionary::dictionaryWithEntries(
        {{"seeds", plistNum(12)}, {"levels", NSArray::arrayWithObjects({NSDictionary::dictionaryWithObject(plistNum(1), "best")})}});
    NSArray* a = NSArray::arrayWithObjects({plistStr("x"), plistNum(2)});
    ASSERT_TRUE(d->writeToFile(dir.file("dict.plist"), true));
    ASSERT_TRUE(a->writeToFile(dir.file("array.plist"), false));
    std::string garbage = "<plist><dict>";
    ASSERT_TRUE(NSData::dataWithBytes(garbage.data(), garbage.size())->writeToFile(dir.file("bad.plist"), true));

    EXPECT_TRUE(NSDictionary::dictionaryWithContentsOfFile(dir.file("dict.plist"))->isEqual(d));
    EXPECT_TRUE(NSArray::arrayWithContentsOfFile(dir.file("array.plist"))->isEqual(a));
    for (const char* name : {"array.plist", "bad.plist", "missing.plist"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(NSDictionary::dictionaryWithContentsOfFile(dir.file(name)), nullptr);
        EXPECT_EQ(NSMutableDictionary::dictionaryWithContentsOfFile(dir.file(name)), nullptr);
    }
    EXPECT_EQ(NSArray::arrayWithContentsOfFile(dir.file("dict.plist")), nullptr);
    EXPECT_EQ(NSMutableArray::arrayWithContentsOfFile(dir.file("dict.plist")), nullptr);

    // Immutable by default; the mutable readers make every container mutable.
    NSDictionary* imm = NSDictionary::dictionaryWithContentsOfFile(dir.file("dict.plist"));
    EXPECT_EQ(imm->className(), "NSDictionary");
    EXPECT_EQ(imm->arrayForKey("levels")->className(), "NSArray");
    NSMutableDictionary* m = NSMutableDictionary::dictionaryWithContentsOfFile(dir.file("dict.plist"));
    ASSERT_NE(m, nullptr);
    auto* levels = NSCast<NSMutableArray>(m->objectForKey("levels"));
    ASSERT_NE(levels, nullptr);
    ASSERT_NE(NSCast<NSMutableDictionary>(levels->objectAtIndex(0)), nullptr);
    m->setObject(plistNum(13), "seeds");
    EXPECT_TRUE(m->writeToFile(dir.file("dict.plist"), true));
    EXPECT_EQ(NSDictionary::dictionaryWithContentsOfFile(dir.file("dict.plist"))->numberForKey("seeds")->intValue(), 13);

    // A failed write leaves the old file.
    m->setObject(NSSet::set(), "bad");
    EXPECT_FALSE(m->writeToFile(dir.file("dict.plist"), true));
    EXPECT_NE(NSDictionary::dictionaryWithContentsOfFile(dir.file("dict.plist")), nullptr);
}

// A write that fails says why, in the system's words: a full disk (/dev/full
// answers every write with ENOSPC), a folder that is not there.
TEST(NSPropertyList, AFailedWriteGivesTheSystemsReason) {
    ScratchDir dir;
    NSDictionary* d = NSDictionary::dictionaryWithObject(plistNum(12), "seeds");
    struct Case {
        std::string path;
        bool atomically;
        const char* reason;
    } cases[] = {{"/dev/full", false, "No space left on device"},
                 {dir.file("none/gamedata.plist"), true, "No such file or directory"},
                 {dir.file("none/gamedata.plist"), false, "No such file or directory"}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(NSPropertyListSerialization::writePropertyListToFile(d, c.path, c.atomically, &error)) << c.path;
        EXPECT_EQ(error, "cannot write " + c.path + ": " + c.reason);
    }
}

TEST(NSPropertyList, ReadsBinaryLists) {
    for (unsigned size : {1u, 2u}) {
        SCOPED_TRACE(size);
        BPlist b;
        b.refSize = size;
        // With one-byte offsets the last object, the root, starts at byte 215, so more than 40
        // further bytes before it would push it past 255 and spoil the file.
        b.offsetSize = size;
        unsigned kName = b.add(BPlist::ascii("name")), vName = b.add(BPlist::ascii("Bird"));
        unsigned kText = b.add(BPlist::ascii("text")), vText = b.add(BPlist::utf16(u"Gr\u00fcn \U0001F426"));
        unsigned kLong = b.add(BPlist::ascii("long")), vLong = b.add(BPlist::ascii("a string of twenty!!"));
        unsigned kInts = b.add(BPlist::ascii("ints"));
        // Integers of 1, 2 and 4 bytes are read as unsigned, so 200 is not -56; 8-byte ones are
        // signed. Values above LLONG_MAX need the 16-byte form: a zero high half with a low half
        // of all ones is ULLONG_MAX.
        unsigned i1 = b.add(BPlist::integer(200, 1)), i2 = b.add(BPlist::integer(65535, 2)),
                 i4 = b.add(BPlist::integer(4000000000, 4)), i8 = b.add(BPlist::integer(-5, 8)),
                 i16 = b.add(std::string("\x14") + BPlist::be(0, 8) + BPlist::be(~0ull, 8)),
                 i16n = b.add(BPlist::integer(-7, 16));
        unsigned vInts = b.add(b.array({i1, i2, i4, i8, i16, i16n}));
        unsigned kReals = b.add(BPlist::ascii("reals")), r8 = b.add(BPlist::real(3.25)),
                 r4 = b.add(BPlist::real32(0.1f));
        unsigned vReals = b.add(b.array({r8, r4}));
        unsigned kWhen = b.add(BPlist::ascii("when")), vWhen = b.add(BPlist::date(123456789.5));
        unsigned kBlob = b.add(BPlist::ascii("blob")), vBlob = b.add(BPlist::data(std::string("\0\1\2", 3)));
        // One-byte objects for true, false and null; null needs the counted constructor, as a
        // literal would end at its zero byte.
        unsigned kFlags = b.add(BPlist::ascii("flags")), t = b.add("\x09"), f = b.add("\x08"), n = b.add(std::string(1, '\0'));
        // A set has no type of its own in the result: it is expected back as an array in file
        // order.
        unsigned vFlags = b.add(b.set({t, f, n}));
        // The low bits of 0x81 give the byte count less one, so two bytes follow, and 01 02 is
        // read as the plain integer 0x102.
        unsigned kUid = b.add(BPlist::ascii("uid")), vUid = b.add(std::string("\x81\x01\x02"));
        unsigned kShared = b.add(BPlist::ascii("shared")), vShared = b.add(b.array({vName, vName, vInts}));
        unsigned root = b.add(b.dict({kName, kText, kLong, kInts, kReals, kWhen, kBlob, kFlags, kUid, kShared},
                                     {vName, vText, vLong, vInts, vReals, vWhen, vBlob, vFlags, vUid, vShared}));
        std::string file = b.build(root);

        NSArray* ints = NSArray::arrayWithObjects({plistNum(200), plistNum(65535), plistNum(4000000000LL), plistNum(-5),
                                                   NSNumber::numberWithUnsignedLongLong(ULLONG_MAX), plistNum(-7)});
        NSDictionary* expected = NSDictionary::dictionaryWithEntries({
            {"name", plistStr("Bird")},
            {"text", plistStr("Gr\xC3\xBCn \xF0\x9F\x90\xA6")},
            {"long", plistStr("a string of twenty!!")},
            {"ints", ints},
            {"reals", NSArray::arrayWithObjects({NSNumber::numberWithDouble(3.25), NSNumber::numberWithFloat(0.1f)})},
            {"when", NSDate::dateWithTimeIntervalSinceReferenceDate(123456789.5)},
            {"blob", NSData::dataWithBytes("\0\1\2", 3)},
            {"flags", NSArray::arrayWithObjects({NSNumber::numberWithBool(true), NSNumber::numberWithBool(false), NSNull::null()})},
            {"uid", plistNum(0x102)},
            {"shared", NSArray::arrayWithObjects({plistStr("Bird"), plistStr("Bird"), ints})},
        });
        std::string error;
        NSObject* got = parse(file, &error);
        ASSERT_NE(got, nullptr) << error;
        EXPECT_TRUE(got->isEqual(expected)) << got->description();
        EXPECT_TRUE(sameKinds(got, expected));
        EXPECT_EQ(NSCast<NSDictionary>(got)->allKeys(), expected->allKeys());

        // With mutable containers a shared array becomes one per place.
        auto* m = NSCast<NSMutableDictionary>(parse(file, nullptr, NSPropertyListMutableContainers));
        ASSERT_NE(m, nullptr);
        auto* shared = NSCast<NSMutableArray>(m->objectForKey("shared"));
        ASSERT_NE(shared, nullptr);
        EXPECT_NE(shared->objectAtIndex(2), m->objectForKey("ints"));
        // vInts stands in two places in the file. Emptying the one under ints must leave the six
        // numbers of the other, which shows that they are separate arrays.
        NSCast<NSMutableArray>(m->objectForKey("ints"))->removeAllObjects();
        EXPECT_EQ(NSCast<NSArray>(shared->objectAtIndex(2))->count(), 6u);
    }
}

TEST(NSPropertyList, MalformedBinaryFailsWithAnError) {
    struct Case {
        const char* name;
        std::string file;
        const char* error;
    };
    std::vector<Case> cases;
    // A file whose single object, number 0, is the given bytes; build adds correct offsets and
    // trailer, so only the object is at fault.
    auto one = [](const std::string& object) {
        BPlist b;
        b.add(object);
        return b.build(0);
    };
    {
        BPlist b;
        unsigned s = b.add(BPlist::ascii("x"));
        b.add(b.array({s}));
        // 46 bytes: 8 of header, 2 for the string, 2 for the array, 2 of table from byte 12, and
        // 32 of trailer. It has to parse, so that each later failure comes from its one change.
        std::string good = b.build(1);
        ASSERT_NE(parse(good), nullptr);
        auto patched = [&](std::size_t fromEnd, uint8_t value) {
            std::string f = good;
            f[f.size() - fromEnd] = static_cast<char>(value);
            return f;
        };
        cases.push_back({"too short", good.substr(0, 40), "too short"});
        cases.push_back({"other version", "bplist01" + good.substr(8), "unsupported binary property list version"});
        cases.push_back({"offset size 0", patched(26, 0), "bad offset size"});
        cases.push_back({"reference size 9", patched(25, 9), "bad object reference size"});
        cases.push_back({"no objects", b.build(0, 0), "no objects"});
        cases.push_back({"top out of range", b.build(2), "top object out of range"});
        cases.push_back({"table past the trailer", b.build(1, -1, static_cast<int64_t>(good.size())), "offset table"});
        cases.push_back({"table in the header", b.build(1, -1, 3), "offset table"});
        // The table's start plus this count, 12 + INT64_MAX, does not fit a signed 64-bit number,
        // so the bounds check must not rest on such a sum.
        cases.push_back({"huge object count", b.build(1, INT64_MAX), "offset table runs past"});
        std::string intoTable = good;
        // Byte 13 is the table entry of object 1; it gets the value 12, where the table itself
        // starts.
        intoTable[good.size() - 32 - 1] = static_cast<char>(good.size() - 32 - 2);  // offset of object 1 -> the table
        cases.push_back({"offset into the table", intoTable, "object offset out of range"});
    }
    {
        BPlist b;
        b.add(b.array({5}));
        cases.push_back({"reference out of range", b.build(0), "object reference out of range"});
    }
    {
        BPlist b;
        b.add(b.array({0}));
        cases.push_back({"array containing itself", b.build(0), "contains itself"});
        BPlist c;
        c.add(c.array({1}));
        c.add(c.dict({2}, {0}));
        c.add(BPlist::ascii("k"));
        cases.push_back({"two containers in a loop", c.build(0), "contains itself"});
    }
    {
        BPlist b;
        b.refSize = 2;
        b.offsetSize = 2;
        // Array i points to object i + 1, down to the string at 600, which is why references need
        // two bytes.
        for (unsigned i = 0; i < 600; ++i) b.add(b.array({i + 1}));
        b.add(BPlist::ascii("bottom"));
        cases.push_back({"deep chain", b.build(0), "nested too deeply"});
    }
    {
        // Sixteen references per level over six levels: 16^6 strings from a
        // file of a few hundred bytes.
        BPlist b;
        unsigned prev = b.add(BPlist::ascii("abcdefgh"));
        // Each array has 16 copies of the reference to the one below, so the total is 16,777,216
        // strings of 8 characters. No object contains itself and the nesting is shallow, so only a
        // limit on the expanded size stops it.
        for (int level = 0; level < 6; ++level) prev = b.add(b.array(std::vector<unsigned>(16, prev)));
        cases.push_back({"expansion bomb", b.build(prev), "too large once shared objects are expanded"});
    }
    {
        BPlist b;
        unsigned k = b.add(BPlist::integer(1, 1));
        b.add(b.dict({k}, {k}));
        cases.push_back({"integer key", b.build(1), "key that is not a string"});
    }
    // Claims 2^40 characters with none present; the size has to be checked against the file before
    // memory is set aside.
    cases.push_back({"string longer than the file", one("\x5F\x13" + BPlist::be(1ull << 40, 8)), "truncated string"});
    // Eight FF bytes are -1 when read as signed.
    cases.push_back({"negative size", one("\x4F\x13" + BPlist::be(~0ull, 8)), "negative size"});
    // After a low nibble of 15 an integer marker must follow; 0x23 begins a real.
    cases.push_back({"bad size marker", one("\x5F\x23" + std::string(8, 'a')), "bad size marker"});
    cases.push_back({"array longer than the file", one("\xAF\x12" + BPlist::be(0x7FFFFFFF, 4)), "truncated array"});
    cases.push_back({"32-byte integer", one("\x15" + std::string(32, '\1')), "bad integer size"});
    // Eight bytes are announced and one is there. Table and trailer follow with room for the rest,
    // so the limit has to be the start of the table, not the end of the file.
    cases.push_back({"truncated integer", one("\x13\x01"), "truncated integer"});
    // High half 1, low half 0: 2^64, one more than ULLONG_MAX.
    cases.push_back({"128-bit overflow", one("\x14" + BPlist::be(1, 8) + BPlist::be(0, 8)), "64-bit range"});
    cases.push_back({"2-byte real", one("\x21\x00\x00"), "bad or truncated real"});
    cases.push_back({"date NaN", one(BPlist::date(std::nan(""))), "date out of range"});
    cases.push_back({"date 1e300", one(BPlist::date(1e300)), "date out of range"});
    cases.push_back({"unknown marker", one("\x70"), "unknown object marker 0x70"});
    cases.push_back({"fill byte", one("\x0F"), "unknown object marker 0x0f"});
    cases.push_back({"high ASCII", one("\x51\x80"), "above 127"});
    cases.push_back({"lone high surrogate", one(BPlist::utf16(u"a\xD800")), "unpaired surrogate"});
    cases.push_back({"lone low surrogate", one(BPlist::utf16(u"\xDC00")), "unpaired surrogate"});
    // Ten bytes, a 1 and nine zeros, make 2^72.
    cases.push_back({"UID too wide", one("\x89\x01" + std::string(9, '\0')), "UID out of the 64-bit range"});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(parse(c.file, &error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}
