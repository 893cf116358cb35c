// The JSON coder: plain values, registered classes, known-class fields, encoding.
#include <gtest/gtest.h>

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSData.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNull.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSObjectArena.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "OFDateFormatter.h"
#include "OFJsonBoolValue.h"
#include "OFJsonCoder.h"
#include "OFJsonCoding.h"
#include "OFJsonDateValue.h"
#include "OFJsonDoubleValue.h"
#include "OFJsonInt64Value.h"
#include "OFJsonIntegerValue.h"
#include "OFJsonObjectContext.h"
#include "OFJsonObjectValue.h"
#include "OFJsonParser.h"
#include "OFJsonParserDelegate.h"
#include "OFJsonUrlValue.h"

namespace {

class TestControls : public NSObject, public OFJsonCoding {
    NS_CLASS(TestControls, NSObject)
    static std::string classNameForJsonCoding() { return "parental_control"; }
    static void registerJsonValueTypesForDecoding(NSMutableDictionary* map) {
        map->setObject(OFJsonBoolValue::valueWithSelector(sel("setEnabled:")), "enabled");
    }
    std::string jsonClassName() const override { return classNameForJsonCoding(); }
    void encodeWithJsonCoder(OFJsonCoder* coder) const override { coder->encodeBool(enabled, "enabled"); }
    void setEnabled(bool v) { enabled = v; }
    bool enabled = false;
};
NS_IMPLEMENT_CLASS(TestControls, NSObject, cls.method("setEnabled:", &TestControls::setEnabled);)

class TestException : public NSObject, public OFJsonCoding {
    NS_CLASS(TestException, NSObject)
    static std::string classNameForJsonCoding() { return "test_exception"; }
    static void registerJsonValueTypesForDecoding(NSMutableDictionary* map) {
        map->setObject(OFJsonObjectValue::valueWithSelector(sel("setKlass:")), "class");
        map->setObject(OFJsonObjectValue::valueWithSelector(sel("setMessage:")), "message");
        map->setObject(OFJsonIntegerValue::valueWithSelector(sel("setCode:")), "code");
        map->setObject(OFJsonInt64Value::valueWithSelector(sel("setBig:")), "big");
        map->setObject(OFJsonDoubleValue::valueWithSelector(sel("setRatio:")), "ratio");
        map->setObject(OFJsonDateValue::valueWithSelector(sel("setWhen:")), "when");
        map->setObject(OFJsonUrlValue::valueWithSelector(sel("setLink:")), "link");
        map->setObject(OFJsonObjectValue::valueWithKnownClass("parental_control", sel("setControls:")), "controls");
    }
    std::string jsonClassName() const override { return classNameForJsonCoding(); }
    void encodeWithJsonCoder(OFJsonCoder* coder) const override {
        coder->encodeObject(klass, "class");
        coder->encodeInteger(code, "code");
        coder->encodeInt64(big, "big");
    }
    void setKlass(NSString* v) { klass = v; }
    void setMessage(NSString* v) { message = v; }
    void setCode(int v) { code = v; }
    void setBig(long long v) { big = v; }
    void setRatio(double v) { ratio = v; }
    void setWhen(NSDate* v) { when = v; }
    void setLink(NSURL* v) { link = v; }
    void setControls(TestControls* v) { controls = v; }
    Ref<NSString> klass, message;
    int code = -1;
    long long big = 0;
    double ratio = 0;
    Ref<NSDate> when;
    Ref<NSURL> link;
    Ref<TestControls> controls;
};
NS_IMPLEMENT_CLASS(TestException, NSObject,
    cls.method("setKlass:", &TestException::setKlass);
    cls.method("setMessage:", &TestException::setMessage);
    cls.method("setCode:", &TestException::setCode);
    cls.method("setBig:", &TestException::setBig);
    cls.method("setRatio:", &TestException::setRatio);
    cls.method("setWhen:", &TestException::setWhen);
    cls.method("setLink:", &TestException::setLink);
    cls.method("setControls:", &TestException::setControls);
)

class OtherException : public NSObject {
    NS_CLASS(OtherException, NSObject)
};
NS_IMPLEMENT_CLASS(OtherException, NSObject)

const bool registered = [] {
    OFJsonCoder::registerCodingClass<TestControls>();
    OFJsonCoder::registerCodingClass<TestException>();
    // A second class under a taken name changes nothing.
    OFJsonCoder::registerClass(OtherException::staticClass(), "test_exception", NSMutableDictionary::dictionary());
    return true;
}();

}  // namespace

TEST(OFJsonCoder, PlainValues) {
    auto* d = NSCast<NSMutableDictionary>(OFJsonCoder::decodeJson("{\"a\": 1, \"b\": \"x\", \"c\": true, \"n\": null}"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->stringForKey("a"), "1");  // numbers stay strings
    EXPECT_EQ(d->stringForKey("b"), "x");
    ASSERT_NE(d->numberForKey("c"), nullptr);
    EXPECT_TRUE(d->numberForKey("c")->isBoolean());
    EXPECT_FALSE(d->containsKey("n"));
    auto* a = NSCast<NSMutableArray>(OFJsonCoder::decodeJson("[1, null, \"x\", {}, [], 1e400, -0.5]"));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->count(), 5u);  // the null and the empty object give nothing
    EXPECT_EQ(static_cast<NSString*>(a->objectAtIndex(3))->string(), "1e400");
    EXPECT_EQ(OFJsonCoder::decodeJson("{/* comment */ \"k\": [true]}") != nullptr, true);
}

TEST(OFJsonCoder, MembersKeepTheirOrderAndARepeatedKeyItsFirstPlace) {
    // Nested containers close while their parent's members still wait: each
    // must get exactly its own. A null leaves an earlier value of its key.
    auto* d = NSCast<NSMutableDictionary>(OFJsonCoder::decodeJson(
        "{\"z\": 1, \"a\": {\"x\": [1, [2, 3], {\"y\": 4}], \"w\": {}}, \"z\": 5, \"m\": null, \"n\": true,"
        " \"z\": null, \"k0\": 0, \"k1\": 1, \"k2\": 2, \"k3\": 3, \"k4\": 4, \"k5\": 5, \"k6\": 6, \"k7\": 7}"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->allKeys(), (std::vector<std::string>{"z", "a", "n", "k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7"}));
    EXPECT_EQ(d->stringForKey("z"), "5");
    EXPECT_EQ(d->stringForKey("k7"), "7");
    NSDictionary* a = d->dictionaryForKey("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->allKeys(), (std::vector<std::string>{"x"}));  // the empty object gives nothing
    NSArray* x = a->arrayForKey("x");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->count(), 3u);
    EXPECT_EQ(NSCast<NSArray>(x->objectAtIndex(1))->count(), 2u);
    EXPECT_EQ(NSCast<NSDictionary>(x->objectAtIndex(2))->stringForKey("y"), "4");
    EXPECT_NE(NSCast<NSMutableArray>(x), nullptr);  // still mutable containers
    EXPECT_TRUE(d->boolForKey("n"));
}

// Dictionaries are filled in place, each made at the size of the last one
// closed at its depth: records of one depth that grow, shrink, repeat keys,
// drop members, or turn out to be registered classes must each come out whole
// and with only their own members, in order (the decoded graph written again).
TEST(OFJsonCoder, RecordsOfChangingShapesAtOneDepthComeOutWhole) {
    std::string nine;  // past the size at which a dictionary is indexed
    for (int i = 0; i < 9; ++i) nine += ",\"k" + std::to_string(i) + "\":\"" + std::to_string(i) + "\"";
    const struct {
        std::string json, written;
    } cases[] = {
        // Growing past the last one's size, then shrinking, then empty.
        {R"([{"a":"1"},{"a":"2","b":"3","c":"4"},{"b":"5"},{},{"a":"6","b":"7"}])",
         R"([{"a":"1"},{"a":"2","b":"3","c":"4"},{"b":"5"},{"a":"6","b":"7"}])"},
        // A repeated key keeps its first place and last value; nulls and empty
        // objects leave their members out, wherever they are (a record of
        // nulls alone stays, empty).
        {R"([{"a":"1","b":"2","a":"3"},{"a":null,"b":"4","a":"5"},{"x":{},"y":"6","z":null},{"n":null}])",
         R"([{"a":"3","b":"2"},{"b":"4","a":"5"},{"y":"6"},{}])"},
        // Large ones, with repeats, beside small ones at the same depth.
        {"[{\"a\":\"1\"},{\"a\":\"x\"" + nine + ",\"a\":\"y\",\"k3\":null},{\"k0\":\"z\"}]",
         "[{\"a\":\"1\"},{\"a\":\"y\"" + nine + "},{\"k0\":\"z\"}]"},
        // Plain records whose first key is the same, around a registered one;
        // the registered one's fields do not leak into the next record.
        {R"([{"code":"1","m":"a"},{"test_exception":{"class":"K","code":7}},{"code":"2"},{"test_exception":{"big":3}}])",
         R"([{"code":"1","m":"a"},{"test_exception":{"class":"K","code":7,"big":0}},{"code":"2"},)"
         R"({"test_exception":{"class":null,"code":-1,"big":3}}])"},
        // Keys of every length round a string's own room (the empty one too),
        // in records that repeat them at one depth.
        {R"([{"":"1","fifteen-letters":"2","sixteen-letters!":"3","a key well past any string's own room":"4"},)"
         R"({"sixteen-letters!":"5","":"6","fifteen-letters":"7"}])",
         R"([{"":"1","fifteen-letters":"2","sixteen-letters!":"3","a key well past any string's own room":"4"},)"
         R"({"sixteen-letters!":"5","":"6","fifteen-letters":"7"}])"},
        // Nested records open while their parents' members wait, at several depths.
        {R"({"p":[{"q":{"r":"1","s":"2"},"t":"3"},{"q":{"r":"4"},"u":[{"v":"5","w":"6","x":"7"}]}],"y":"8"})",
         R"({"p":[{"q":{"r":"1","s":"2"},"t":"3"},{"q":{"r":"4"},"u":[{"v":"5","w":"6","x":"7"}]}],"y":"8"})"},
    };
    for (const auto& c : cases) {
        NSAutoreleasePool pool;
        NSObject* decoded = OFJsonCoder::decodeJson(c.json);
        ASSERT_NE(decoded, nullptr) << c.json;
        EXPECT_EQ(OFJsonCoder::encodeObject(decoded), c.written) << c.json;
    }
}

// Whatever pieces the text arrives in (a key, a string with escapes and a
// surrogate pair, a number, a literal cut anywhere), the graph is the one the
// whole text gives.
TEST(OFJsonCoder, ATextFedInPiecesDecodesAsAWhole) {
    const std::string doc =
        R"({"records": [{"id": 12345, "name": "Cave \"&\" Sky \u00e9\ud83d\ude00 and a longer tail", "ok": true,)"
        R"( "gone": null, "scores": [{"rank": 1, "value": -2.5e3}, null, {"rank": 22}]},)"
        R"( {"id": 6, "name": "x", "ok": false, "scores": []}, {"test_exception": {"code": 7, "controls": null}}]})";
    NSAutoreleasePool pool;
    const std::string whole = OFJsonCoder::encodeObject(OFJsonCoder::decodeJson(doc));
    ASSERT_NE(whole.find("\xF0\x9F\x98\x80"), std::string::npos);  // the pair made one character
    auto fed = [&](std::size_t piece, std::size_t firstCut) {
        NSAutoreleasePool inner;
        auto* coder = NSCreate<OFJsonCoder>();
        bool ok = coder->parser()->parseBytes(doc.data(), firstCut);
        for (std::size_t at = firstCut; ok && at < doc.size(); at += piece)
            ok = coder->parser()->parseBytes(doc.data() + at, std::min(piece, doc.size() - at));
        ok = ok && coder->parser()->finishParsing();
        return ok ? OFJsonCoder::encodeObject(coder->rootObject()) : std::string("(failed)");
    };
    for (std::size_t cut = 0; cut <= doc.size(); ++cut) EXPECT_EQ(fed(doc.size(), cut), whole) << "cut at " << cut;
    EXPECT_EQ(fed(1, 0), whole);
    EXPECT_EQ(fed(3, 1), whole);
}

// A coder reads whole texts with its own reader: yajl's handle is made only
// when text is fed in pieces, and the pieced decode then reads as before
// (also a text that is only ended, and one cut inside a value).
TEST(OFJsonCoder, MakesTheIncrementalParsersHandleOnlyForTextFedInPieces) {
    NSAutoreleasePool pool;
    auto* whole = NSCreate<OFJsonCoder>();
    EXPECT_FALSE(whole->parser()->hasIncrementalHandle());
    ASSERT_NE(OFJsonCoder::decodeJson(R"({"a": [1, true]})"), nullptr);

    auto* fed = NSCreate<OFJsonCoder>();
    EXPECT_TRUE(fed->parser()->parseBytes(R"({"a": [1, tr)", 12));
    EXPECT_TRUE(fed->parser()->hasIncrementalHandle());
    EXPECT_TRUE(fed->parser()->parseBytes("ue]}", 4));
    EXPECT_TRUE(fed->parser()->finishParsing());
    EXPECT_EQ(OFJsonCoder::encodeObject(fed->rootObject()), R"({"a":["1",true]})");

    auto* ended = NSCreate<OFJsonCoder>();
    EXPECT_FALSE(ended->parser()->finishParsing());
    EXPECT_EQ(ended->rootObject(), nullptr);
}

// A whole text is read in one pass, not fed to the incremental parser: both
// must make the same graph of every text, well formed or not (what was
// complete before a fault stands; a value the text stops inside is left out).
TEST(OFJsonCoder, AWholeTextDecodesAsTheIncrementalParserReadsIt) {
    const std::string texts[] = {
        // Comments and white space between any tokens.
        "/* lead */ {\"a\" /* in */ : // to the line's end\n \"b\"} // tail", "{\"a\":\"b\"} /* open",
        "\t\r\n [ 1 ,\n 2 ] \n", "[1,\f2]", "[1,\v2]", "/ [1]", "[1] /", "[1] /x",
        // Escapes: every short one, code points, pairs and halves of pairs.
        R"(["\"\\\/\b\f\n\r\t"])", R"(["a\u0000b\u00e9\u20ac\ud83d\ude00"])", R"(["\ud83d x"])", R"(["\ud83d"])",
        R"(["\ude00"])", R"(["\ud83d\u0041"])", R"(["\ud83d\ud83d\ude00"])", R"(["\uD83D\uDE00\u00C9"])",
        R"({"k\u00e9y\n": "v"})", R"(["\x"])", R"(["\u12G4"])", R"(["\u12"])", R"(["a\)",
        // Bytes inside strings: controls, UTF-8 of every length, broken UTF-8.
        "[\"a\x01b\"]", "[\"\x7f\"]", "[\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"]", "[\"\xFF\"]", "[\"\xC3\"]",
        "[\"\xC0\x80\"]", "[\"\xED\xA0\x80\"]", "[\"\xF8\x80\x80\x80\x80\"]", "[\"\x80\"]", "[\"\xE2\x82\"]",
        "[\"a long plain run of text past eight bytes\\n and on\"]",
        // Numbers: complete only once something follows them.
        "[1, -0, 0.5, -12.25e+3, 1E-2, 10e5]", "[01]", "[1.]", "[.5]", "[+1]", "[-]", "[1e]", "[1e+]", "[-a]",
        "123", "123 ", "-1.5E-2\n", "1.5", "0", "[1", "[12.", "[12e",
        // Literals.
        "[true, false, null]", "tru", "[nul]", "truex", "[True]", "null", "true", "[t",
        // Structure.
        "[1,]", "{\"a\":1,}", "{,}", "{\"a\"}", "{\"a\" 1}", "[1 2]", "{\"a\":1}}", "{\"a\":\"1\"} x",
        "[1] [2", "{} ", "[]", "[[], {}, [{}]]", "{\"a\":{}, \"b\": []}", "{1: 2}", "{\"a\": 1 \"b\": 2}",
        "\"top\"", "\"top", "", "   ", "]", "}", ":", ",",
        // A registered record among plain ones.
        R"([{"test_exception": {"code": 7, "message": "m\u00e9"}}, {"n": null}, null])",
    };
    for (const std::string& text : texts) {
        NSAutoreleasePool pool;
        NSObject* whole = OFJsonCoder::decodeJson(text);
        auto* coder = NSCreate<OFJsonCoder>();
        coder->parser()->parseBytes(text.data(), text.size());
        NSObject* fed = coder->rootObject();
        EXPECT_EQ(whole ? OFJsonCoder::encodeObject(whole) : "(nothing)", fed ? OFJsonCoder::encodeObject(fed) : "(nothing)")
            << text;
        NSObject* fromData = OFJsonCoder::decodeJsonFromData(NSData::dataWithBytes(text.data(), text.size()));
        EXPECT_EQ(fromData ? OFJsonCoder::encodeObject(fromData) : "(nothing)", whole ? OFJsonCoder::encodeObject(whole) : "(nothing)")
            << text;
    }
}

// The coder remembers, per depth, a first key that names no registered class;
// a registered name at that depth, or a record of another shape, is still
// seen for what it is, in this document and in the next.
TEST(OFJsonCoder, FirstKeysAreRememberedPerDepthAndNeverHideARegisteredClass) {
    const std::string doc =
        R"([{"id":"1","s":[{"rank":"1"},{"rank":"2"}]},{"id":"2","s":[{"rank":"3"},)"
        R"({"parental_control":{"enabled":true}},{"rank":"4"},{"test_exception":{"code":5}}]},)"
        R"({"test_exception":{"code":6}},{"id":"3"},{"rank":"5"}])";
    const std::string written =
        R"([{"id":"1","s":[{"rank":"1"},{"rank":"2"}]},{"id":"2","s":[{"rank":"3"},)"
        R"({"parental_control":{"enabled":true}},{"rank":"4"},{"test_exception":{"class":null,"code":5,"big":0}}]},)"
        R"({"test_exception":{"class":null,"code":6,"big":0}},{"id":"3"},{"rank":"5"}])";
    for (int round = 0; round < 2; ++round) {
        NSAutoreleasePool pool;
        auto* list = NSCast<NSArray>(OFJsonCoder::decodeJson(doc));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(OFJsonCoder::encodeObject(list), written) << "round " << round;
        EXPECT_NE(NSCast<TestException>(list->objectAtIndex(2)), nullptr);
    }
}

TEST(OFJsonCoder, BadInputGivesNilOrWhatWasComplete) {
    EXPECT_EQ(OFJsonCoder::decodeJson("{\"a\": "), nullptr);
    EXPECT_EQ(OFJsonCoder::decodeJson("{\"a\": \"\xC3\x28\"}"), nullptr);  // invalid UTF-8
    EXPECT_EQ(OFJsonCoder::decodeJson("nope"), nullptr);
    EXPECT_EQ(OFJsonCoder::decodeJson(""), nullptr);
    EXPECT_NE(OFJsonCoder::decodeJson("[1] [2"), nullptr);  // the first value was complete
    std::string deep(100000, '[');
    EXPECT_EQ(OFJsonCoder::decodeJson(deep), nullptr);
    std::string nested = std::string(100, '[') + std::string(100, ']');
    EXPECT_NE(OFJsonCoder::decodeJson(nested), nullptr);
    // The limit itself, in objects as in arrays.
    for (const char* open : {"[", "{\"a\":"}) {
        std::string within, over;
        for (int i = 0; i < kOFJsonMaxDepth; ++i) within += open;
        within += "1";
        over = open + within;
        for (int i = 0; i < kOFJsonMaxDepth; ++i) within += open[0] == '[' ? "]" : "}";
        over += std::string(std::size_t(kOFJsonMaxDepth) + 1, open[0] == '[' ? ']' : '}');
        EXPECT_NE(OFJsonCoder::decodeJson(within), nullptr) << open;
        EXPECT_EQ(OFJsonCoder::decodeJson(over), nullptr) << open;
    }
    std::string huge = "[" + std::string(5000, '9') + "]";
    auto* a = NSCast<NSArray>(OFJsonCoder::decodeJson(huge));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(static_cast<NSString*>(a->objectAtIndex(0))->string().size(), 5000u);
}

TEST(OFJsonCoder, RepeatedShortTextsComeBackExactly) {
    // Many short texts, most of them repeated, some differing only in length,
    // case or a last byte, and more distinct ones than a document usually has:
    // each value must read back as written, and equal texts must stay equal.
    std::vector<std::string> texts;
    for (int i = 0; i < 1500; ++i) texts.push_back(std::to_string(i % 700));
    for (const char* t : {"", "a", "aa", "A", "ab", "ba", R"(Player \u00e9)", R"(Player \u00e8)", "123456789012345",
                          "1234567890123456", "12345678901234", R"(x\ny)", R"(x\ty)"})
        texts.push_back(t);
    std::string doc = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        doc += i ? "," : "";
        // Alternately as strings and as numbers where the text is one.
        const bool digits = !texts[i].empty() && texts[i].find_first_not_of("0123456789") == std::string::npos;
        doc += digits && i % 2 ? texts[i] : "\"" + texts[i] + "\"";
    }
    doc += "]";
    auto* a = NSCast<NSArray>(OFJsonCoder::decodeJson(doc));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->count(), texts.size());
    auto unescaped = [](std::string t) {
        for (auto [from, to] : {std::pair<std::string, std::string>{R"(\u00e9)", "\xC3\xA9"},
                                {R"(\u00e8)", "\xC3\xA8"}, {R"(\n)", "\n"}, {R"(\t)", "\t"}}) {
            if (auto at = t.find(from); at != std::string::npos) t.replace(at, from.size(), to);
        }
        return t;
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto* s = NSCast<NSString>(a->objectAtIndex(unsigned(i)));
        ASSERT_NE(s, nullptr) << i;
        EXPECT_EQ(s->string(), unescaped(texts[i])) << i;
    }
    // The same text read twice gives equal strings; different texts never do.
    EXPECT_TRUE(a->objectAtIndex(3)->isEqual(a->objectAtIndex(703)));
    EXPECT_FALSE(a->objectAtIndex(3)->isEqual(a->objectAtIndex(4)));
}

TEST(OFJsonCoder, ShortTextsDifferingInOneByteAnywhereStayApart) {
    // Every length a string keeps in its own room, and one past it, each with
    // one byte changed at every place in turn (a zero byte too), each written
    // twice: every reading gives its own text back.
    std::vector<std::string> texts;
    for (std::size_t length = 1; length <= 16; ++length) {
        const std::string base(length, 'x');
        texts.push_back(base);
        for (std::size_t at = 0; at < length; ++at) {
            for (char c : {'y', '\0'}) {
                std::string t = base;
                t[at] = c;
                texts.push_back(t);
            }
        }
    }
    auto escaped = [](const std::string& t) {
        std::string out;
        for (char c : t) out += c ? std::string(1, c) : std::string(R"(\u0000)");
        return out;
    };
    std::string doc = "[";
    for (int round = 0; round < 2; ++round) {
        for (const std::string& t : texts) doc += (doc.size() > 1 ? ",\"" : "\"") + escaped(t) + "\"";
    }
    doc += "]";
    auto* a = NSCast<NSArray>(OFJsonCoder::decodeJson(doc));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->count(), 2 * texts.size());
    for (std::size_t i = 0; i < a->count(); ++i) {
        auto* s = NSCast<NSString>(a->objectAtIndex(unsigned(i)));
        ASSERT_NE(s, nullptr) << i;
        EXPECT_EQ(s->string(), texts[i % texts.size()]) << i;
    }
}

// Each value is its own object, held by the graph alone: a repeated text is
// not one string shared across records, whose count every record holding it
// would change (a locked step) when the graph is made and again when it goes.
TEST(OFJsonCoder, RepeatedValuesAreEachHeldByTheirContainerAlone) {
    NSAutoreleasePool pool;
    auto* a = NSCast<NSArray>(OFJsonCoder::decodeJson(R"([{"p":"Player","n":1},{"p":"Player","n":1},"Player",1])"));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->count(), 4u);
    auto* first = NSCast<NSDictionary>(a->objectAtIndex(0));
    auto* second = NSCast<NSDictionary>(a->objectAtIndex(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::vector<NSObject*> values{first->objectForKey("p"), second->objectForKey("p"), a->objectAtIndex(2),
                                  first->objectForKey("n"), second->objectForKey("n"), a->objectAtIndex(3)};
    for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_NE(values[i], nullptr) << i;
        EXPECT_EQ(values[i]->retainCount(), 1u) << i;
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(values[i], values[j]) << i << " " << j;
    }
    EXPECT_TRUE(values[0]->isEqual(values[2]));
    EXPECT_EQ(static_cast<NSString*>(values[5])->string(), "1");
}

namespace {

// A delegate that overrides only the plain events, as one written against
// the parser's first interface would.
class RecordingJsonDelegate : public OFJsonParserDelegate {
public:
    void jsonParserDidStartObject(OFJsonParser*) override { events.push_back("{"); }
    void jsonParserDidEndObject(OFJsonParser*) override { events.push_back("}"); }
    void jsonParserDidStartArray(OFJsonParser*) override { events.push_back("["); }
    void jsonParserDidEndArray(OFJsonParser*) override { events.push_back("]"); }
    void jsonParserDidEncounterKey(OFJsonParser*, const std::string& key) override { events.push_back("k:" + key); }
    void jsonParserDidEncounterValue(OFJsonParser*, NSObject* value) override {
        kept.emplace_back(value);
        events.push_back("v:" + value->description());
    }
    std::vector<std::string> events;
    std::vector<Ref<NSObject>> kept;
};

}  // namespace

TEST(OFJsonParser, APlainDelegateSeesEveryEventAndOwnsWhatItKeeps) {
    RecordingJsonDelegate delegate;
    {
        NSAutoreleasePool pool;
        auto* parser = NSCreate<OFJsonParser>();
        parser->setDelegate(&delegate);
        const std::string longKey(40, 'k');
        ASSERT_TRUE(parser->parse("{\"a\": [1, \"x\", true, null], \"" + longKey + "\": \"x\"}"));
        EXPECT_EQ(delegate.events, (std::vector<std::string>{"{", "k:a", "[", "v:1", "v:x", "v:1", "v:<null>", "]",
                                                             "k:" + longKey, "v:x", "}"}));
        // Its events cannot be taken over once it parses.
        EXPECT_FALSE(parser->initWithCallbacks(parser, parser));
    }
    // The values outlive the parser: the delegate's references are its own.
    ASSERT_EQ(delegate.kept.size(), 5u);
    EXPECT_EQ(NSCast<NSString>(delegate.kept[1].get())->string(), "x");
    EXPECT_EQ(delegate.kept[0]->retainCount(), 1u);
}

TEST(OFJsonCoder, RegisteredClassesAndKnownClassFields) {
    auto* e = NSCast<TestException>(OFJsonCoder::decodeJson(
        "{\"test_exception\": {\"class\": \"C\", \"message\": \"M\", \"code\": \"42\", \"big\": 9000000000,"
        " \"ratio\": \"2.5\", \"when\": \"2011-03-04T05:06:07Z\", \"link\": \"http://x.test/a\","
        " \"extra\": {\"deep\": [1, {\"x\": 2}]}, \"controls\": {\"enabled\": true}}}"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->klass->string(), "C");
    EXPECT_EQ(e->message->string(), "M");
    EXPECT_EQ(e->code, 42);
    EXPECT_EQ(e->big, 9000000000LL);
    EXPECT_EQ(e->ratio, 2.5);
    ASSERT_NE(e->when, nullptr);
    EXPECT_EQ(OFDateFormatter::railsFormatter()->stringFromDate(e->when), "2011-03-04T05:06:07Z");
    EXPECT_EQ(e->link->absoluteString(), "http://x.test/a");
    ASSERT_NE(e->controls, nullptr);
    EXPECT_TRUE(e->controls->enabled);

    // A null known-class field gives a fresh instance with nothing set.
    e = NSCast<TestException>(OFJsonCoder::decodeJson("{\"test_exception\": {\"controls\": null, \"code\": 3}}"));
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->controls, nullptr);
    EXPECT_FALSE(e->controls->enabled);
    EXPECT_EQ(e->code, 3);

    // Wrong kinds of values: converted as the platform does, or skipped; never a crash.
    e = NSCast<TestException>(OFJsonCoder::decodeJson(
        "{\"test_exception\": {\"code\": [1], \"class\": {\"a\": \"b\"}, \"when\": \"yesterday\", \"link\": 5,"
        " \"controls\": [1, 2]}}"));
    if (e) {
        EXPECT_EQ(e->code, 0);
        EXPECT_EQ(e->klass, nullptr);
        EXPECT_EQ(e->when, nullptr);
        EXPECT_EQ(e->link, nullptr);
    }
    // A registered object inside plain JSON.
    auto* list = NSCast<NSArray>(OFJsonCoder::decodeJson("[{\"parental_control\": {\"enabled\": \"yes\"}}]"));
    ASSERT_NE(list, nullptr);
    auto* c = NSCast<TestControls>(list->objectAtIndex(0));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->enabled);
}

// Numeric fields read the decoded text in place: digits as a number or a
// string, signs and leading spaces, a text too long for a small buffer, and
// an integer past 32 bits held at the limit.
TEST(OFJsonCoder, NumericFieldsReadTheDecodedTextsAsTheyStand) {
    const std::string longRatio = "1" + std::string(69, '0');
    struct Case {
        std::string ratio;
        double ratioValue;
        std::string code;
        int codeValue;
    };
    const Case cases[] = {
        {"2.5", 2.5, "42", 42},
        {"\"  -0.125\"", -0.125, "\" +17\"", 17},
        {"1.5e3", 1500.0, "-8", -8},
        {longRatio, 1e69, "99999999999", 2147483647},
        {"\"" + longRatio + ".5\"", 1e69, "\"-99999999999\"", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio + " / " + c.code);
        auto* e = NSCast<TestException>(OFJsonCoder::decodeJson("{\"test_exception\": {\"ratio\": " + c.ratio +
                                                                ", \"code\": " + c.code + "}}"));
        ASSERT_NE(e, nullptr);
        EXPECT_DOUBLE_EQ(e->ratio, c.ratioValue);
        EXPECT_EQ(e->code, c.codeValue);
    }
}

TEST(OFJsonCoder, EncodingIsCompactAndStable) {
    auto* d = NSMutableDictionary::dictionary();
    d->setObject(NSNumber::numberWithBool(true), "t");
    d->setObject(NSNumber::numberWithInt(12), "i");
    d->setObject(NSString::stringWithString("q\"\n\xC3\xA9"), "s");
    d->setObject(NSMutableArray::arrayWithObjects({NSNumber::numberWithDouble(0.5), NSNull::null()}), "a");
    auto* e = NSCreate<TestException>();
    e->klass = NSString::stringWithString("K");
    e->code = 7;
    e->big = -5;
    d->setObject(e, "e");
    std::string json = OFJsonCoder::encodeObject(d);
    EXPECT_EQ(json,
              "{\"t\":true,\"i\":12,\"s\":\"q\\\"\\n\xC3\xA9\",\"a\":[0.5,null],"
              "\"e\":{\"test_exception\":{\"class\":\"K\",\"code\":7,\"big\":-5}}}");
    EXPECT_EQ(OFJsonCoder::encodeObjectToData(d)->view(), json);
    // Decode then encode gives the same text (numbers come back as strings, so
    // compare on text that has none).
    std::string text = "{\"a\":[\"x\",{\"b\":true}],\"c\":\"d\"}";
    EXPECT_EQ(OFJsonCoder::encodeObject(OFJsonCoder::decodeJson(text)), text);
    std::string wrapped = "{\"test_exception\":{\"class\":\"K\",\"code\":7,\"big\":-5}}";
    EXPECT_EQ(OFJsonCoder::encodeObject(OFJsonCoder::decodeJson(wrapped)), wrapped);
}

TEST(OFJsonCoder, BaseValueTypeMustBeOverridden) {
    OFJsonValueType* base = OFJsonValueType::valueWithSelector(sel("setCode:"));
    try {
        base->setValue(NSString::stringWithString("1"), NSCreate<TestException>());
        FAIL();
    } catch (const NSException& ex) {
        EXPECT_EQ(ex.name(), NSGenericException);
        EXPECT_EQ(ex.reason(), "Must override setValue:onObject: for derived OFJsonValueType objects");
    }
}

// A decode's objects share its blocks; what a caller keeps of the graph stays
// whole after the rest went, and a kept container grows and shrinks on the
// heap afterwards.
TEST(OFJsonCoder, AGraphPartKeptOutlivesTheRestAndGrowsOnTheHeap) {
    std::string doc = "[";
    for (int i = 0; i < 400; ++i) {
        const std::string n = std::to_string(i);
        doc += std::string(i ? "," : "") + "{\"id\": " + n + ", \"name\": \"player number " + n + "\", \"tags\": [\"a\", \"b" + n +
               "\"], \"extra\": [{\"test_exception\": {\"message\": \"m" + n + "\", \"code\": " + n + "}}]}";
    }
    doc += "]";
    Ref<NSMutableArray> tags;
    Ref<NSString> name;
    Ref<TestException> record;
    {
        NSAutoreleasePool pool;  // the decoded graph goes when it drains
        auto* list = NSCast<NSMutableArray>(OFJsonCoder::decodeJson(doc));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 400u);
        auto* d = NSCast<NSMutableDictionary>(list->objectAtIndex(250));
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(NSObjectArena::isCarved(list));
        EXPECT_TRUE(NSObjectArena::isCarved(d));
        tags = NSCast<NSMutableArray>(d->objectForKey("tags"));
        name = NSCast<NSString>(d->objectForKey("name"));
        ASSERT_NE(d->arrayForKey("extra"), nullptr);
        record = NSCast<TestException>(d->arrayForKey("extra")->objectAtIndex(0));
        ASSERT_TRUE(tags && name && record);
        EXPECT_TRUE(NSObjectArena::isCarved(record.get()));  // a registered class made by the decode
        EXPECT_TRUE(NSObjectArena::isCarved(record->message.get()));
    }
    // Nothing made after the decode comes from its blocks.
    NSString* later = NSString::stringWithString("made after");
    EXPECT_FALSE(NSObjectArena::isCarved(later));

    EXPECT_EQ(name->string(), "player number 250");
    EXPECT_EQ(record->message->string(), "m250");
    EXPECT_EQ(record->code, 250);
    record->setMessage(later);
    for (int i = 0; i < 300; ++i) tags->addObject(NSNumber::numberWithInt(i));
    tags->removeObjectAtIndex(0);
    ASSERT_EQ(tags->count(), 301u);
    EXPECT_EQ(NSCast<NSString>(tags->objectAtIndex(0))->string(), "b250");
    EXPECT_EQ(NSCast<NSNumber>(tags->lastObject())->intValue(), 299);
    EXPECT_EQ(record->message->string(), "made after");
}

TEST(OFJsonCoder, AWideRecordKeptAfterItsDecodeStillGrowsShrinksAndCopies) {
    // Past a handful of members a record keeps a lookup index, made in the
    // decode's blocks; kept after the decode, it is edited on the heap.
    std::string doc = "{";
    for (int i = 0; i < 20; ++i) doc += std::string(i ? "," : "") + "\"k" + std::to_string(i) + "\": " + std::to_string(i);
    doc += ", \"k3\": \"again\"}";
    Ref<NSMutableDictionary> wide;
    {
        NSAutoreleasePool pool;
        wide = NSCast<NSMutableDictionary>(OFJsonCoder::decodeJson(doc));
        ASSERT_NE(wide, nullptr);
        EXPECT_TRUE(NSObjectArena::isCarved(wide.get()));
    }
    EXPECT_EQ(wide->count(), 20u);
    EXPECT_EQ(wide->stringForKey("k3"), "again");
    EXPECT_EQ(wide->allKeys()[3], "k3");
    for (int i = 20; i < 200; ++i) wide->setObject(NSNumber::numberWithInt(i), "k" + std::to_string(i));
    for (int i = 0; i < 200; i += 3) wide->removeObjectForKey("k" + std::to_string(i));
    auto copy = Ref<NSObject>::adopt(wide->copy());
    auto* copied = NSCast<NSDictionary>(copy.get());
    ASSERT_NE(copied, nullptr);
    for (int i = 0; i < 200; ++i) {
        const std::string key = "k" + std::to_string(i);
        EXPECT_EQ(wide->containsKey(key), i % 3 != 0) << key;
        EXPECT_EQ(copied->containsKey(key), i % 3 != 0) << key;
    }
    EXPECT_EQ(copied->intForKey("k199"), 199);
    EXPECT_EQ(copied->allKeys().front(), "k1");
}
