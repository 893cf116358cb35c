/*
 * Builds a tree of elements from XML bytes and keeps it cheap to make and to free. parse feeds the
 * bytes to an XMLParser whose events go to an OFXmlElementParser, which yields the root.
 * Attributes stay in one packed block of bytes until attributes() makes a dictionary of them, and
 * the child array is likewise made on demand. Several threads may call attributes() at once, but
 * methods that change an element need it to themselves, since they free what a reader may be
 * using.
 */
#include "OFXmlElement.h"

#include "Foundation/NSData.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSObjectArena.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringFormat.h"
#include "OFXmlElementParser.h"
#include "XMLParser.h"

#include <cstring>
#include <new>
#include <vector>

NS_IMPLEMENT_CLASS(OFXmlElement, NSObject)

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
    // A null pointer is read as an empty document, whatever length came with it.
    XMLMemoryInput input{static_cast<const uint8_t*>(bytes), bytes ? length : 0, 0};
    int wellFormed;
    {
        NSObjectArena arena;
        NSObjectArena::Scope scope(arena);
        wellFormed = XMLParser_Parse(parser, XMLMemoryInputRead, &input, nullptr);
    }
    XMLParser_Free(parser);
    builder->finish();
    // Tested only after the parser is freed and the builder finished, so both outcomes share the
    // same cleanup.
    if (wholeOnly && !wellFormed) return nullptr;
    // The builder's reference ends with this function, so the root gets a retain of its own, which
    // the autorelease balances later.
    return NSAutorelease(NSRetain(builder->rootObject()));
}

void OFXmlElement::appendValue(const char* bytes, std::size_t length) {
    // Even an append of zero bytes turns "no value" into an empty string.
    if (!value_) value_.emplace();
    value_->append(bytes, length);
}

void OFXmlElement::adoptChildren(std::vector<Ref<NSObject>>&& children) {
    if (children_) {
        // An existing array is extended rather than replaced, so its earlier children stay in
        // front and anyone holding it sees the new ones.
        for (NSObject* child : children) children_->addObject(child);
        children.clear();
        return;
    }
    children_ = Ref<NSMutableArray>::adopt(
        NSMake<NSMutableArray>([&](NSMutableArray* a) { return a->initWithVector(std::move(children)); }));
}

// Parsed attributes, one piece: the piece's size and the count (two
// uint32), then per attribute the name's and the value's lengths (two
// uint32) and their bytes.
namespace {

// A lone attribute id="7" takes 19 bytes: 8 for this header, 8 for the two lengths, 2 for the name
// and 1 for the value. No terminators are stored.
struct ParsedAttributesHeader {
    uint32_t size;
    uint32_t count;
};

}  // namespace

void OFXmlElement::takeParsedAttributes(const XMLAttribute* items, std::size_t count) {
    // Clears both the dictionary and the old bytes; a dictionary left in place would hide the new
    // attributes, because attributes() returns it first.
    setAttributes(nullptr);
    if (count == 0) return;
    std::size_t size = sizeof(ParsedAttributesHeader);
    for (std::size_t i = 0; i < count; ++i)
        size += 2 * sizeof(uint32_t) + std::strlen(items[i].qName) + std::strlen(items[i].value);
    // Count and each length are smaller than the total, so this one test makes all the uint32
    // conversions below lossless. When it throws, the element is left without attributes.
    if (size > UINT32_MAX) throw std::bad_alloc();
    char* piece = static_cast<char*>(NSObjectArena::allocate(size));
    const ParsedAttributesHeader header{uint32_t(size), uint32_t(count)};
    std::memcpy(piece, &header, sizeof header);
    char* out = piece + sizeof header;
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t n[2] = {uint32_t(std::strlen(items[i].qName)), uint32_t(std::strlen(items[i].value))};
        // Copied rather than written through a pointer, since names and values of odd length leave
        // later lengths unaligned: after id="7" the next pair starts at offset 19.
        std::memcpy(out, n, sizeof n);
        out += sizeof n;
        std::memcpy(out, items[i].qName, n[0]);
        out += n[0];
        std::memcpy(out, items[i].value, n[1]);
        out += n[1];
    }
    parsedAttributes_ = piece;
}

void OFXmlElement::dropParsedAttributes() {
    if (!parsedAttributes_) return;
    // The block carries its own size because deallocate has to be told it.
    ParsedAttributesHeader header;
    std::memcpy(&header, parsedAttributes_, sizeof header);
    NSObjectArena::deallocate(parsedAttributes_, header.size);
    parsedAttributes_ = nullptr;
}

NSDictionary* OFXmlElement::attributes() const {
    NSDictionary* made = attributes_.load(std::memory_order_acquire);
    if (made || !parsedAttributes_) return made;
    ParsedAttributesHeader header;
    std::memcpy(&header, parsedAttributes_, sizeof header);
    NSMutableDictionary* dict =
        NSMake<NSMutableDictionary>([&](NSMutableDictionary* d) { return d->initWithCapacity(header.count); });
    const char* in = parsedAttributes_ + sizeof header;
    for (uint32_t i = 0; i < header.count; ++i) {
        uint32_t n[2];
        std::memcpy(n, in, sizeof n);
        in += sizeof n;
        std::string name(in, n[0]);
        in += n[0];
        auto value = Ref<NSString>::adopt(
            NSMake<NSString>([&](NSString* v) { return v->initWithString(std::string(in, n[1])); }));
        in += n[1];
        dict->setObject(value, name);
    }
    // Two threads asking at once: one dictionary stays, the other goes.
    NSDictionary* expected = nullptr;
    // On failure expected receives the dictionary of the thread that won, and that one is
    // returned. The packed bytes stay even after a win, because another thread may still be
    // reading them; setAttributes or the destructor frees them.
    if (attributes_.compare_exchange_strong(expected, dict, std::memory_order_acq_rel, std::memory_order_acquire))
        return dict;
    dict->release();
    return expected;
}

void OFXmlElement::setAttributes(NSDictionary* attributes) {
    // Retained before the old dictionary is released, so passing in the one already set does not
    // destroy it.
    if (attributes) attributes->retain();
    NSDictionary* old = attributes_.exchange(attributes, std::memory_order_acq_rel);
    dropParsedAttributes();
    if (old) old->release();
}

OFXmlElement* OFXmlElement::getChildAt(unsigned index) const {
    return static_cast<OFXmlElement*>(children()->objectAtIndex(index));
}

OFXmlElement* OFXmlElement::getChildWithName(const std::string& name) const {
    // Reads children_ directly, so searching a leaf does not create an array, as getChildAt would.
    if (!children_) return nullptr;
    for (NSObject* o : *children_) {
        auto* child = static_cast<OFXmlElement*>(o);
        if (child->name_ == name) return child;
    }
    return nullptr;
}

std::string OFXmlElement::description() const {
    std::string out = NSFormat("name: %@\nvalue: %@\n", name_, value_ ? value_->c_str() : nullptr);
    if (NSDictionary* attributes = this->attributes()) out += NSFormat("params:\n%@\n", attributes);
    // Each child is printed through its own description, so the text nests as deeply as the tree.
    if (children_)
        for (NSObject* o : *children_) out += NSFormat("{\n%@\n}", o);
    return out;
}

OFXmlElement::~OFXmlElement() {
    if (NSDictionary* attributes = attributes_.load(std::memory_order_acquire)) attributes->release();
    dropParsedAttributes();
    // Children go level by level from here, so a deep tree is not freed by one
    // nested release per level.
    std::vector<Ref<NSObject>> pending;
    auto takeChildren = [&pending](OFXmlElement* e) {
        // An array that someone else also holds must keep its contents, so only one owned solely
        // by this element is emptied.
        if (!e->children_ || e->children_->retainCount() != 1) return;
        // The list takes its reference before the array lets go, so the children outlive
        // removeAllObjects.
        for (NSObject* child : *e->children_) pending.emplace_back(child);
        e->children_->removeAllObjects();
    };
    takeChildren(this);
    while (!pending.empty()) {
        Ref<NSObject> next = std::move(pending.back());
        pending.pop_back();
        // A count of 1 means that only this loop holds the element, so its children move to the
        // list before it is freed at the end of the pass. In a chain of 10,000 elements each one
        // thus dies with an empty array and the call depth stays constant. An element held
        // elsewhere keeps its subtree and only loses this reference.
        if (next->retainCount() == 1) takeChildren(static_cast<OFXmlElement*>(next.get()));
    }
}
