/*
 * Builds a tree of values from the parser's callbacks, using two stacks that grow and shrink
 * together: a value slot and a name for each open element. A slot starts as a null marker, or as
 * an array for a list, and turns into a string or a dictionary as text or children arrive. Text is
 * buffered until the next start or end tag and then stored in the top slot. A closing element
 * moves from its slot into its parent, and the outermost one becomes the root.
 */
#include "OFFBXMLHandler.h"

#include "Foundation/NSData.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSNull.h"
#include "Foundation/NSString.h"

NS_IMPLEMENT_CLASS(OFFBXMLHandler, NSObject)

namespace {
bool isBlankText(const std::string& text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}
bool isNullMarker(const NSObject* value) { return NSCast<NSNull>(value) != nullptr; }
}  // namespace

bool OFFBXMLHandler::init() { return true; }

bool OFFBXMLHandler::parseData(const NSData* data) {
    auto* parser = NSMakeAutoreleased<NSXMLParser>([&](NSXMLParser* p) { return p->initWithData(data); });
    if (!parser) return false;
    parser->setDelegate(this);
    bool ok = parser->parse();
    // The parser is autoreleased and may outlive this call, so it must not keep pointing at this
    // handler.
    parser->setDelegate(nullptr);
    if (!ok && !parseError_) parseError_ = parser->parserError();
    if (!ok && !parseError_)
        parseError_ = NSError::errorWithDomain(NSXMLParserErrorDomain, NSXMLParserInternalError, nullptr);
    // An error stored by the callback makes the result false even when the parser itself answered
    // true.
    return ok && !parseError_;
}

NSObject* OFFBXMLHandler::containerAt(std::size_t index) {
    if (isNullMarker(stack_[index])) stack_[index] = NSMutableDictionary::dictionary();
    return stack_[index];
}

void OFFBXMLHandler::flushCharacters() {
    if (!haveChars_) return;
    std::string text = std::move(chars_);
    chars_.clear();
    haveChars_ = false;
    // White space between tags is dropped here, so an element holding nothing but indentation
    // keeps its null marker.
    if (isBlankText(text) || stack_.empty()) return;
    NSObject* value = NSString::stringWithString(text);
    // The slot below the top is the parent. In a list, <b>x</b> is stored as {b: "x"}; under a
    // plain parent it stays "x" and didEndElement files it under "b".
    if (stack_.size() >= 2) {
        NSObject* parent = containerAt(stack_.size() - 2);
        if (NSCast<NSMutableArray>(parent))
            value = NSMutableDictionary::dictionaryWithObject(value, nameStack_.back());
    }
    stack_.back() = value;
}

void OFFBXMLHandler::didStartElement(NSXMLParser*, const std::string& elementName, const std::string&,
                                     const std::string&, NSDictionary* attributes) {
    // Text gathered so far belongs to the enclosing element, so it has to be stored before the new
    // slot goes on top.
    flushCharacters();
    bool list = attributes && attributes->stringForKey("list") == "true";
    stack_.emplace_back(list ? static_cast<NSObject*>(NSMutableArray::array()) : NSNull::null());
    nameStack_.push_back(elementName);
}

void OFFBXMLHandler::didEndElement(NSXMLParser*, const std::string&, const std::string&, const std::string&) {
    flushCharacters();
    if (stack_.empty()) return;
    // This reference keeps the value alive once its slot is popped.
    Ref<NSObject> value = stack_.back();
    std::string name = nameStack_.back();
    stack_.pop_back();
    nameStack_.pop_back();
    if (stack_.empty()) {
        rootObject_ = value;
        rootName_ = name;
        return;
    }
    NSObject* parent = containerAt(stack_.size() - 1);
    if (auto* array = NSCast<NSMutableArray>(parent))
        array->addObject(value);
    else if (auto* dictionary = NSCast<NSMutableDictionary>(parent))
        dictionary->setObject(value, name);
    else {
        // Text placed before this child made the parent a string: the child
        // turns it back into a dictionary, as a parent with children is one.
        stack_.back() = NSMutableDictionary::dictionaryWithObject(value, name);
    }
}

void OFFBXMLHandler::foundCharacters(NSXMLParser*, const std::string& text) {
    // One run of text can arrive in several pieces, so they are joined until a tag flushes them.
    chars_ += text;
    haveChars_ = true;
}

void OFFBXMLHandler::foundCDATA(NSXMLParser*, NSData* data) {
    if (data) chars_.append(data->view());
    haveChars_ = true;
}

void OFFBXMLHandler::parseErrorOccurred(NSXMLParser*, NSError* error) {
    if (!parseError_) parseError_ = error;
}
