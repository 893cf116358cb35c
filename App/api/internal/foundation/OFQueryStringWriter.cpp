/*
 * Flattens values and nested objects into a list of named request parameters. Each io method turns
 * its value into text or data, has formatScoped build the full name from the open scopes, and
 * appends the result to parameterArray_. Objects write themselves by calling back into this writer
 * between a push and a pop, so pushes and pops must balance or later names come out under the
 * wrong scope.
 */
#include "OFQueryStringWriter.h"

#include <cinttypes>
#include <cstdio>

#include "Foundation/NSArray.h"
#include "Foundation/NSString.h"
#include "OFStringUtility.h"
#include "OFURLRequestParameter.h"

NS_IMPLEMENT_CLASS(OFQueryStringWriter, NSObject)

OFQueryStringWriter* OFQueryStringWriter::writer() { return NSCreate<OFQueryStringWriter>(); }

bool OFQueryStringWriter::init() {
    parameterArray_ = NSMutableArray::arrayWithCapacity(10);
    scopeStack_.reserve(5);
    return true;
}

void OFQueryStringWriter::pushScope(const std::string& name, bool isArray) {
    scopeStack_.emplace_back(OFQueryStringWriterScope::scopeWithName(name, isArray));
}

void OFQueryStringWriter::popScope() {
    NSAssert(!scopeStack_.empty(), "Stack must not be empty when popping!");
    scopeStack_.pop_back();
}

// The outermost scope gives its bare name and each inner one a bracket. Inside a list the inner
// scope's own name is dropped: user then address gives "user[address]", but list users then
// element user gives "users[]".
std::string OFQueryStringWriter::getCurrentScope() const {
    std::string prefix;
    prefix.reserve(1024);
    for (std::size_t i = 0; i < scopeStack_.size(); ++i) {
        if (i == 0) prefix += scopeStack_[i]->name;
        else if (scopeStack_[i - 1]->isArray) prefix += "[]";
        else prefix += "[" + scopeStack_[i]->name + "]";
    }
    return prefix;
}

// With no open scope the key is used as it is. Directly inside a list the key is ignored, so each
// value of list ids is named "ids[]".
std::string OFQueryStringWriter::formatScoped(const std::string& key) const {
    if (scopeStack_.empty()) return key;
    return getCurrentScope() + (scopeStack_.back()->isArray ? std::string("[]") : "[" + key + "]");
}

void OFQueryStringWriter::addStringParameter(const std::string& key, const std::string& value) {
    // Only the value is converted here; the name keeps its brackets.
    std::string v = escapeStrings_ ? OFStringUtility::convertToValidParameter(value) : value;
    parameterArray_->addObject(OFURLRequestParameter::parameterWithName(key, v));
}

// Data is added as given, whatever escapeStrings_ says.
void OFQueryStringWriter::addDataParameter(const std::string& key, NSData* value) {
    parameterArray_->addObject(NSAutorelease(
        NSMake<OFURLRequestParameter>([&](OFURLRequestParameter* p) { return p->initWithName(key, value, "blob"); })));
}

void OFQueryStringWriter::ioNSStringToKey(const std::string& key, const std::string& value) {
    addStringParameter(formatScoped(key), value);
}
void OFQueryStringWriter::ioNSDataToKey(const std::string& key, NSData* value) {
    addDataParameter(formatScoped(key), value);
}
void OFQueryStringWriter::ioDoubleToKey(const std::string& key, double value) {
    // "%f" writes six decimals: 0.1234567 becomes "0.123457" and 0.0000001 becomes "0.000000". The
    // largest double needs 309 digits before the point, which still fits the buffer.
    char text[512];
    std::snprintf(text, sizeof text, "%f", value);
    addStringParameter(formatScoped(key), text);
}
void OFQueryStringWriter::ioFloatToKey(const std::string& key, float value) { ioDoubleToKey(key, double(value)); }
void OFQueryStringWriter::ioInt64ToKey(const std::string& key, int64_t value) {
    addStringParameter(formatScoped(key), std::to_string(value));
}
void OFQueryStringWriter::ioBoolToKey(const std::string& key, bool value) {
    addStringParameter(formatScoped(key), value ? "1" : "0");
}
// Values up to 2147483647 come out unchanged, while 4294967295 comes out as "-1".
void OFQueryStringWriter::ioUIntToKey(const std::string& key, unsigned value) {
    // Written with "%d": the value read as a signed 32-bit integer.
    addStringParameter(formatScoped(key), std::to_string(static_cast<int32_t>(value)));
}
void OFQueryStringWriter::ioIntToKey(const std::string& key, int value) {
    addStringParameter(formatScoped(key), std::to_string(value));
}

// A null object adds no parameter, not even an empty one under its key.
void OFQueryStringWriter::serializeToKey(const std::string& key, OFISerialized* object) {
    pushScope(key, false);
    if (object) object->serializeToOFISerializer(this);
    popScope();
}

// A null or empty container adds nothing, so the receiver can't tell an empty list from one that
// was not sent.
void OFQueryStringWriter::serializeArrayToKey(const std::string& key, const std::string& elementName,
                                              NSArray* container) {
    pushScope(key, true);
    if (container) {
        for (NSObject* element : *container) {
            if (auto* s = NSCast<NSString>(element)) {
                ioNSStringToKey(elementName, s->string());
            } else if (auto* serialized = dynamic_cast<OFISerialized*>(element)) {
                // This scope is what keeps the field names: with it, field name of an element in
                // list users becomes "users[][name]"; without it the list would be the innermost
                // scope and the name would shrink to "users[]".
                pushScope(elementName, false);
                serialized->serializeToOFISerializer(this);
                popScope();
            } else {
                NSAssert(false, "Need to support protocol OFISerialized for %@",
                         element ? element->className() : std::string("nil"));
            }
        }
    }
    popScope();
}
