#include "OFXmlElement.h"

#include "Foundation/NSData.h"
#include "Foundation/NSStringFormat.h"
#include "OFXmlElementArena.h"
#include "OFXmlElementParser.h"
#include "XMLParser.h"

#include <vector>

NS_IMPLEMENT_CLASS(OFXmlElement, NSObject)

void* OFXmlElement::operator new(std::size_t size) { return OFXmlElementArena::allocate(size); }

void OFXmlElement::operator delete(void* p, std::size_t size) noexcept { OFXmlElementArena::deallocate(p, size); }

OFXmlElement* OFXmlElement::elementWithName(const std::string& name) {
    return NSMakeAutoreleased<OFXmlElement>([&](OFXmlElement* e) { return e->initWithName(name); });
}

bool OFXmlElement::initWithName(const std::string& name) {
    name_ = name;
    return true;
}

NSMutableArray* OFXmlElement::children() const {
    if (!children_)
        children_ = Ref<NSMutableArray>::adopt(NSMake<NSMutableArray>([](NSMutableArray* a) { return a->init(); }));
    return children_;
}

OFXmlElement* OFXmlElement::elementWithData(const NSData* data) {
    if (!data) return nullptr;
    return parseElementsFromData(data->bytes(), data->length());
}

OFXmlElement* OFXmlElement::elementWithString(const std::string& text) {
    return parseElementsFromData(text.data(), text.size());
}

OFXmlElement* OFXmlElement::parseElementsFromData(const void* bytes, std::size_t length) {
    return parse(bytes, length, false);
}

OFXmlElement* OFXmlElement::wellFormedElementFromData(const void* bytes, std::size_t length) {
    return parse(bytes, length, true);
}

OFXmlElement* OFXmlElement::parse(const void* bytes, std::size_t length, bool wholeOnly) {
    Ref<OFXmlElementParser> builder = Ref<OFXmlElementParser>::adopt(NSMake<OFXmlElementParser>([](auto* o) { return o->init(); }));
    XMLParser* parser = nullptr;
    if (!XMLParser_Create(&parser)) return nullptr;
    builder->attachTo(parser);
    XMLMemoryInput input{static_cast<const uint8_t*>(bytes), bytes ? length : 0, 0};
    int wellFormed;
    {
        OFXmlElementArena arena;
        OFXmlElementArena::Scope scope(arena);
        wellFormed = XMLParser_Parse(parser, XMLMemoryInputRead, &input, nullptr);
    }
    XMLParser_Free(parser);
    builder->finish();
    if (wholeOnly && !wellFormed) return nullptr;
    return NSAutorelease(NSRetain(builder->rootObject()));
}

void OFXmlElement::appendValue(const char* bytes, std::size_t length) {
    if (!value_) value_.emplace();
    value_->append(bytes, length);
}

void OFXmlElement::adoptChildren(std::vector<Ref<NSObject>>&& children) {
    if (children_) {
        for (NSObject* child : children) children_->addObject(child);
        children.clear();
        return;
    }
    children_ = Ref<NSMutableArray>::adopt(
        NSMake<NSMutableArray>([&](NSMutableArray* a) { return a->initWithVector(std::move(children)); }));
}

OFXmlElement* OFXmlElement::getChildAt(unsigned index) const {
    return static_cast<OFXmlElement*>(children()->objectAtIndex(index));
}

OFXmlElement* OFXmlElement::getChildWithName(const std::string& name) const {
    if (!children_) return nullptr;
    for (NSObject* o : *children_) {
        auto* child = static_cast<OFXmlElement*>(o);
        if (child->name_ == name) return child;
    }
    return nullptr;
}

std::string OFXmlElement::description() const {
    std::string out = NSFormat("name: %@\nvalue: %@\n", name_, value_ ? value_->c_str() : nullptr);
    if (attributes_) out += NSFormat("params:\n%@\n", attributes_.get());
    if (children_)
        for (NSObject* o : *children_) out += NSFormat("{\n%@\n}", o);
    return out;
}

OFXmlElement::~OFXmlElement() {
    // Children go level by level from here, so a deep tree is not freed by one
    // nested release per level.
    std::vector<Ref<NSObject>> pending;
    auto takeChildren = [&pending](OFXmlElement* e) {
        if (!e->children_ || e->children_->retainCount() != 1) return;
        for (NSObject* child : *e->children_) pending.emplace_back(child);
        e->children_->removeAllObjects();
    };
    takeChildren(this);
    while (!pending.empty()) {
        Ref<NSObject> next = std::move(pending.back());
        pending.pop_back();
        if (next->retainCount() == 1) takeChildren(static_cast<OFXmlElement*>(next.get()));
    }
}
