/*
 * Streams a settings document through an XML parser and gathers key and text pairs in a
 * dictionary. The static callbacks share one object, passed as the parser's user data, whose state
 * number tracks the position: 0 outside the root, 1 inside it, 2 inside the section that is read,
 * 3 inside one setting. Opening a setting clears the text buffer, character data fills it, and
 * closing the setting stores it.
 */
#include "OFSettingsParser.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSData.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "XMLParser.h"

NS_IMPLEMENT_CLASS(OFSettingsParser, NSObject)

OFSettingsParser* OFSettingsParser::parserWithFilename(const std::string& name) {
    std::string path = NSBundle::mainBundle()->pathForResource(name, "xml");
    if (path.empty()) return nullptr;
    NSData* data = NSData::dataWithContentsOfFile(path);
    if (!data) return nullptr;
    return parserWithData(data);
}

OFSettingsParser* OFSettingsParser::parserWithData(const NSData* data) {
    return NSMakeAutoreleased<OFSettingsParser>([&](OFSettingsParser* p) { return p->initWithData(data); });
}

bool OFSettingsParser::initWithData(const NSData* data) {
    keys_ = NSMutableDictionary::dictionaryWithCapacity(20);
    state_ = 0;
    XMLParser* parser = nullptr;
    // Failing to create the XML parser still counts as a successful init, with keys_ present but
    // empty.
    if (!XMLParser_Create(&parser)) return true;
    parser->userData = this;
    parser->startElementHandler = &OFSettingsParser::startElement;
    parser->endElementHandler = &OFSettingsParser::endElement;
    parser->charactersHandler = &OFSettingsParser::characters;
    // A file that is not well-formed stops here; what was read before stands.
    parser->errorHandler = [](XMLParser*) {};
    // Null data becomes an empty input of length 0, so no settings are found.
    XMLMemoryInput input{data ? static_cast<const uint8_t*>(data->bytes()) : nullptr, data ? data->length() : 0, 0};
    XMLParser_Parse(parser, XMLMemoryInputRead, &input, nullptr);
    XMLParser_Free(parser);
    return true;
}

int OFSettingsParser::startElement(void* user, const char*, const char*, const char* qName,
                                   const XMLAttributeVector*) {
    auto* self = static_cast<OFSettingsParser*>(user);
    std::string name = qName;
    switch (self->state_) {
    case 0:
        if (name == "config") self->state_ = 1;
        break;
    case 1:
        if (name == "environment-release") self->state_ = 2;
        break;
    case 2:
        self->readingElementName_ = name;
        // Drops the whitespace gathered between settings, since characters() appends in every
        // state while the depth is 0.
        self->partialData_.clear();
        self->nestedDepth_ = 0;
        self->state_ = 3;
        break;
    case 3:
        // Markup inside a value is a mistake in the file; skip it rather than
        // refuse to start.
        if (self->nestedDepth_++ == 0)
            NSLog("Settings: ignoring element '%s' inside setting '%s'", name, self->readingElementName_);
        break;
    }
    return 0;
}

int OFSettingsParser::endElement(void* user, const char*, const char*, const char* qName) {
    auto* self = static_cast<OFSettingsParser*>(user);
    std::string name = qName;
    switch (self->state_) {
    case 1:
        if (name == "config") self->state_ = 0;
        break;
    case 2:
        if (name == "environment-release") self->state_ = 1;
        break;
    case 3:
        // An inner end tag only lowers the depth. If setting a holds x, then an element holding y,
        // then z, the depth goes 0, 1, 0 and a is stored as "xz".
        if (self->nestedDepth_ > 0) {
            --self->nestedDepth_;
            break;
        }
        // A setting that appears twice keeps its last value.
        self->keys_->setObject(NSString::stringWithString(self->partialData_), self->readingElementName_);
        self->state_ = 2;
        break;
    default:
        break;
    }
    return 0;
}

int OFSettingsParser::characters(void* user, const char* bytes, int length) {
    auto* self = static_cast<OFSettingsParser*>(user);
    // One run of text may arrive in several calls, so the pieces are appended, not assigned.
    if (self->nestedDepth_ == 0) self->partialData_.append(bytes, std::size_t(length));
    return 0;
}
