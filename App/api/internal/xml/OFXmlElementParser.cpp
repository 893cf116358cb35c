/*
 * Turns the parser's start, text and end callbacks into a tree, with loadingElements_ as the stack
 * of open elements. A new element goes at once into the list gathered for its parent, but the
 * parent receives that list when it closes, or in finish() if the parse stops early. With b inside
 * a, b joins pendingChildren_[0] when it opens and a adopts it at its own end.
 */
#include "OFXmlElementParser.h"

#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSString.h"
#include "OFLogging.h"
#include "OFXmlElement.h"

NS_IMPLEMENT_CLASS(OFXmlElementParser, NSObject)

void OFXmlElementParser::attachTo(XMLParser* parser) {
    parser->userData = this;
    parser->startElementHandler = &OFXmlElementParser::startElement;
    parser->endElementHandler = &OFXmlElementParser::endElement;
    parser->charactersHandler = &OFXmlElementParser::characters;
    parser->errorHandler = &OFXmlElementParser::error;
}

int OFXmlElementParser::startElement(void* user, const char*, const char*, const char* qName,
                                     const XMLAttributeVector* attributes) {
    auto* self = static_cast<OFXmlElementParser*>(user);
    // Owned, not autoreleased: the tree holds every element, so a large
    // document does not fill the pool.
    Ref<OFXmlElement> element =
        Ref<OFXmlElement>::adopt(NSMake<OFXmlElement>([&](OFXmlElement* e) { return e->initWithName(qName); }));
    if (attributes && attributes->length > 0) element->takeParsedAttributes(attributes->items, attributes->length);
    const std::size_t depth = self->loadingElements_.size();
    // The depth before the push is the new element's own index, so its parent sits at depth - 1.
    // An element without a parent becomes the root.
    if (depth > 0) self->pendingChildren_[depth - 1].emplace_back(element.get());
    else self->rootObject_ = element;
    self->loadingElements_.push_back(std::move(element));
    if (self->pendingChildren_.size() <= depth) self->pendingChildren_.emplace_back();
    return 0;
}

int OFXmlElementParser::characters(void* user, const char* bytes, int length) {
    auto* self = static_cast<OFXmlElementParser*>(user);
    if (!self->loadingElements_.empty()) self->loadingElements_.back()->appendValue(bytes, std::size_t(length));
    return 0;
}

int OFXmlElementParser::endElement(void* user, const char*, const char*, const char*) {
    auto* self = static_cast<OFXmlElementParser*>(user);
    if (self->loadingElements_.empty()) return 0;
    OFXmlElement* e = self->loadingElements_.back();
    // An element without text ends with an empty value rather than a null one.
    if (!e->value()) e->setValue(std::string());
    self->handOverChildren(self->loadingElements_.size() - 1);
    self->loadingElements_.pop_back();
    return 0;
}

void OFXmlElementParser::handOverChildren(std::size_t depth) {
    std::vector<Ref<NSObject>>& gathered = pendingChildren_[depth];
    if (gathered.empty()) return;
    // Moving into a second vector gives the element an array reserved for its count, while clear()
    // leaves the gathering list its room.
    std::vector<Ref<NSObject>> children;
    children.reserve(gathered.size());
    for (Ref<NSObject>& child : gathered) children.push_back(std::move(child));
    gathered.clear();
    loadingElements_[depth]->adoptChildren(std::move(children));
}

void OFXmlElementParser::finish() {
    // Innermost first, as the end callbacks would have come. The elements stay on the stack, so
    // openElementCount() still tells how many were left open.
    for (std::size_t depth = loadingElements_.size(); depth-- > 0;) handOverChildren(depth);
}

void OFXmlElementParser::error(XMLParser* parser) { OFLog(kOFLogRankDiagnostic, "Error parsing XML: %s", parser->errorString); }
