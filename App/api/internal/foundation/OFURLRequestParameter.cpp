/*
 * Holds request parameters and converts them between objects, dictionaries and query text. Writing
 * escapes both names and values and joins the pairs with "&"; reading goes through one shared
 * scanner that feeds either a dictionary or an array. Comparison works on the same escaped forms
 * that are written out.
 */
#include "OFURLRequestParameter.h"

#include "Foundation/NSString.h"
#include "NSString+OFURLEscapingAdditions.h"

NS_IMPLEMENT_CLASS(OFURLRequestParameter, NSObject)

bool OFURLRequestParameter::initWithName(const std::string& name, const std::string& value) {
    name_ = name;
    value_ = value;
    return true;
}

bool OFURLRequestParameter::initWithName(const std::string& name, NSData* blob, const std::string& dataType) {
    name_ = name;
    // Null data is replaced by an empty blob, because isBlob() tells the two kinds apart by this
    // pointer alone.
    blob_ = blob ? blob : NSData::data();
    dataType_ = dataType;
    return true;
}

OFURLRequestParameter* OFURLRequestParameter::parameterWithName(const std::string& name, const std::string& value) {
    return NSMakeAutoreleased<OFURLRequestParameter>(
        [&](OFURLRequestParameter* p) { return p->initWithName(name, value); });
}

std::string OFURLRequestParameter::description() const {
    return isBlob() ? name_ + "=<" + dataType_ + ", " + std::to_string(blob_->length()) + " bytes>" : name_ + "=" + value_;
}

std::string OFURLRequestParameter::URLEncodedParameterString() const {
    return OFURIPercentEscape(name_) + "=" + OFURIPercentEscape(value_);
}

int OFURLRequestParameter::compare(const OFURLRequestParameter* other) const {
    // Any parameter sorts after null.
    if (!other) return 1;
    // RFC 5849 section 3.4.1.3.2 sorts the encoded pairs, and that is what
    // servers verify: escaping can change the order ("c@" against "c2",
    // "a[]" against "a0").
    int c = OFURIPercentEscape(name_).compare(OFURIPercentEscape(other->name_));
    // Values matter only when the escaped names are equal. In the example above, "c@" is compared
    // as "c%40" and comes before "c2", because '%' is 0x25 and '2' is 0x32.
    if (c == 0) c = OFURIPercentEscape(value_).compare(OFURIPercentEscape(other->value_));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::string OFURLRequestParameter::parameterStringForParameters(const NSArray* parameters) {
    std::string out;
    if (!parameters) return out;
    for (NSObject* o : *parameters) {
        auto* p = NSCast<OFURLRequestParameter>(o);
        // Objects of another class are skipped and leave no stray separator.
        if (!p) continue;
        // Testing for empty output is enough to place separators, since even an empty name and
        // value add "=".
        if (!out.empty()) out += "&";
        out += p->URLEncodedParameterString();
    }
    return out;
}

std::string OFURLRequestParameter::parameterStringForDictionary(const NSDictionary* parameters) {
    std::string out;
    if (!parameters) return out;
    for (auto [key, value] : *parameters) {
        if (!out.empty()) out += "&";
        // A null value is written as an empty one, giving "name=".
        out += OFURIPercentEscape(key) + "=" + OFURIPercentEscape(value ? value->description() : "");
    }
    return out;
}

namespace {
// Calls each(name, value) for the pairs from left to right. "a=1&b=x%20y" gives a with "1", then b
// with "x y". The value ends at the next "&", so "a=b=c" gives a the value "b=c". A last name
// without "=" gets an empty value, and a trailing "&" adds nothing.
template <class F>
void scanPairs(const std::string& text, F each) {
    size_t at = 0;
    while (at < text.size()) {
        size_t eq = text.find('=', at);
        std::string name = text.substr(at, eq == std::string::npos ? std::string::npos : eq - at);
        if (eq == std::string::npos) {
            each(name, std::string());
            return;
        }
        size_t amp = text.find('&', eq + 1);
        std::string value = text.substr(eq + 1, amp == std::string::npos ? std::string::npos : amp - eq - 1);
        each(name, OFURIPercentDecode(value));
        if (amp == std::string::npos) return;
        at = amp + 1;
    }
}
}  // namespace

NSMutableDictionary* OFURLRequestParameter::parameterDictionaryFromString(const std::string& text) {
    auto* d = NSMutableDictionary::dictionary();
    // A repeated name keeps its last value here, while parametersFromString() keeps every pair in
    // order.
    scanPairs(text, [&](const std::string& n, const std::string& v) { d->setObject(NSString::stringWithString(v), n); });
    return d;
}

NSMutableArray* OFURLRequestParameter::parametersFromString(const std::string& text) {
    auto* a = NSMutableArray::array();
    scanPairs(text, [&](const std::string& n, const std::string& v) { a->addObject(parameterWithName(n, v)); });
    return a;
}

NSMutableArray* OFURLRequestParameter::parametersFromDictionary(const NSDictionary* parameters) {
    auto* a = NSMutableArray::array();
    if (!parameters) return a;
    for (auto [key, value] : *parameters) a->addObject(parameterWithName(key, value ? value->description() : ""));
    return a;
}
