// Bracketed parameter keys and typed values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"
#include "Foundation/NSString.h"
#include "OFQueryStringWriter.h"
#include "OFURLRequestParameter.h"

namespace {

// Feeds nested objects, arrays and typed values to an OFQueryStringWriter and compares the
// parameters it collects, as key=value text, with a list in call order. Item and User write their
// own fields through the serializer interface, so the writer opens a scope for the key and calls
// back into them. Each enclosing scope adds a bracketed part to the key: "name" inside "user"
// becomes user[name].
class Item : public NSObject, public OFISerialized {
    NS_CLASS(Item, NSObject)
    void serializeToOFISerializer(OFISerializer* s) override { s->ioIntToKey("x", 5); }
};
NS_IMPLEMENT_CLASS(Item, NSObject)

class User : public NSObject, public OFISerialized {
    NS_CLASS(User, NSObject)
    void serializeToOFISerializer(OFISerializer* s) override {
        s->ioNSStringToKey("name", "Ann Lee");
        // The element name "item" does not show in the keys: each element adds empty brackets, so
        // x comes out as user[items][][x], once for each Item.
        s->serializeArrayToKey("items", "item", NSArray::arrayWithObjects({NSCreate<Item>(), NSCreate<Item>()}));
    }
};
NS_IMPLEMENT_CLASS(User, NSObject)

std::vector<std::string> writerParams(OFQueryStringWriter* w) {
    std::vector<std::string> out;
    for (NSObject* o : *w->getQueryParametersAsOFURLRequestParameters()) out.push_back(o->description());
    return out;
}

}  // namespace

TEST(OFQueryStringWriter, ScopedKeys) {
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->ioBoolToKey("flag", true);
    w->serializeToKey("user", NSCreate<User>());
    w->serializeArrayToKey("ids", "id", NSArray::arrayWithObjects({NSString::stringWithString("1"),
                                                                   NSString::stringWithString("2")}));
    // Keys written from here on get the prefix n, as in n[d], until the matching popScope.
    w->pushScope("n", false);
    // The value is written as a signed 32-bit number: 4000000000 - 4294967296 = -294967296.
    w->ioUIntToKey("u", 4000000000u);
    w->ioDoubleToKey("d", 1.5);
    w->ioFloatToKey("f", 0.25f);
    w->ioInt64ToKey("q", -9000000000LL);
    w->ioNSDataToKey("blob", NSData::dataWithBytes("abc", 3));
    w->popScope();
    EXPECT_EQ(writerParams(w), (std::vector<std::string>{"flag=1", "user[name]=Ann Lee", "user[items][][x]=5",
                                                   "user[items][][x]=5", "ids[]=1", "ids[]=2",
                                                   "n[u]=-294967296", "n[d]=1.500000", "n[f]=0.250000",
                                                   "n[q]=-9000000000", "n[blob]=<blob, 3 bytes>"}));
}

TEST(OFQueryStringWriter, EscapingAndMisuse) {
    OFQueryStringWriter* w = OFQueryStringWriter::writer();
    w->setEscapeStrings(true);
    // The space, '&', '/' and both UTF-8 bytes of the accented letter are percent-encoded; the
    // space becomes %20, not '+'. The brackets in the key added next stay as they are.
    w->ioNSStringToKey("k", "a b&c/\xC3\xA9");
    w->addStringParameter("raw[key]", "");
    EXPECT_EQ(writerParams(w), (std::vector<std::string>{"k=a%20b%26c%2F%C3%A9", "raw[key]="}));
    EXPECT_THROW(w->popScope(), NSException);
    try {
        w->serializeArrayToKey("x", "e", NSArray::arrayWithObject(NSData::data()));
        // Reached only if nothing was thrown; without it the test would pass silently.
        FAIL();
    } catch (const NSException& e) {
        EXPECT_NE(e.reason().find("Need to support protocol OFISerialized for NSData"), std::string::npos);
    }
}
