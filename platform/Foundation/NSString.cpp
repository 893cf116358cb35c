#include "Foundation/NSString.h"

#include <cstring>
#include <functional>
#include <limits>

NS_IMPLEMENT_CLASS(NSString, NSObject)

// The inline bytes follow lazy_, the class's last field: an inline string's
// allocation stops there, short of an ordinary string's std::string.
static_assert(sizeof(std::atomic<std::string*>) == sizeof(std::string*));

namespace {
// What a std::string holds without an allocation of its own.
const std::size_t kShortRoom = std::string().capacity();
}  // namespace

NSString::NSString(const char* bytes, std::uint32_t length) : inlineLength_(length) {
    new (&lazy_) std::atomic<std::string*>(nullptr);
    char* to = const_cast<char*>(inlineBytes());
    // Most decoded values are a few bytes: two overlapping moves of a fixed
    // size cost less than a call to memcpy.
    if (length >= 8 && length <= 16) {
        std::memcpy(to, bytes, 8);
        std::memcpy(to + length - 8, bytes + length - 8, 8);
    } else if (length >= 4 && length < 8) {
        std::memcpy(to, bytes, 4);
        std::memcpy(to + length - 4, bytes + length - 4, 4);
    } else {
        std::memcpy(to, bytes, length);
    }
}

NSString::~NSString() {
    if (inlineLength_ != 0) {
        delete lazy_.load(std::memory_order_acquire);
        lazy_.~atomic();
    } else {
        text_.~basic_string();
    }
}

std::size_t NSString::inlineAllocationSize(std::size_t length) {
    return sizeof(NSString) - sizeof(std::string) + sizeof(std::atomic<std::string*>) + length;
}

void NSString::operator delete(NSString* s, std::destroying_delete_t) noexcept {
    const std::size_t size = s->inlineLength_ != 0 ? inlineAllocationSize(s->inlineLength_) : sizeof(NSString);
    s->~NSString();
    NSObjectArena::deallocate(s, size);
}

NSString* NSString::stringWithString(const std::string& text) {
    return NSMakeAutoreleased<NSString>([&](NSString* s) { return s->initWithString(text); });
}

NSString* NSString::newWithBytes(const char* bytes, std::size_t length) {
    // A text that fits a std::string's own room is kept in one: it takes no
    // allocation there either, and string() then costs nothing. Only a longer
    // one, which would take a heap allocation, is kept inline.
    if (length <= kShortRoom || length > std::numeric_limits<std::uint32_t>::max())
        return NSMake<NSString>([&](NSString* s) { return s->initWithBytes(bytes, length); });
    // Carved from the open arena like any object, the bytes in the same piece.
    void* place = NSObjectArena::allocate(inlineAllocationSize(length));
    return new (place) NSString(bytes, std::uint32_t(length));
}

bool NSString::initWithString(const std::string& text) {
    if (inlineLength_ != 0) return false;
    text_ = text;
    return true;
}

bool NSString::initWithString(std::string&& text) {
    if (inlineLength_ != 0) return false;
    text_ = std::move(text);
    return true;
}

bool NSString::initWithBytes(const char* bytes, std::size_t length) {
    if (inlineLength_ != 0) return false;
    // Appended to the empty text: a short one is copied into the string's
    // own room without the general replacement's checks.
    if (text_.empty()) text_.append(bytes, length);
    else text_.assign(bytes, length);
    return true;
}

const std::string& NSString::inlineString() const {
    std::string* made = lazy_.load(std::memory_order_acquire);
    if (made) return *made;
    // Threads asking at once each make one; the first to file it wins and
    // the others drop theirs, so every caller sees the same string.
    auto* mine = new std::string(inlineBytes(), inlineLength_);
    if (lazy_.compare_exchange_strong(made, mine, std::memory_order_acq_rel, std::memory_order_acquire)) return *mine;
    delete mine;
    return *made;
}

bool NSString::isEqual(const NSObject* other) const {
    if (other == this) return true;
    auto* s = NSCast<NSString>(other);
    return s && s->view() == view();
}

NSObject* NSString::copyWithZone(void*) const { return const_cast<NSString*>(this)->retain(); }
