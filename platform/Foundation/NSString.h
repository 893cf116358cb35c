#pragma once
// An immutable boxed string, so that text can live in object collections.
// The text is UTF-8, as every string of the system.
//
// A string a parser makes (newWithBytes) past a std::string's own room keeps
// its bytes in its own allocation, right after its fields: one piece per value
// and no second copy. Such a string makes its std::string only when string()
// is first called (once, whichever thread asks first), so readers that can
// take a std::string_view should use view().
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "Foundation/NSObject.h"

class NSString final : public NSObject {
    NS_CLASS(NSString, NSObject)

    NSString() { new (&text_) std::string(); }
    ~NSString() override;

    // Autoreleased.
    static NSString* stringWithString(const std::string& text);
    // Owned (+1): `length` UTF-8 bytes copied once into the string's own
    // allocation, inline when longer than a std::string holds in place.
    static NSString* newWithBytes(const char* bytes, std::size_t length);
    bool initWithString(const std::string& text);
    bool initWithString(std::string&& text);
    // `length` UTF-8 bytes, copied once.
    bool initWithBytes(const char* bytes, std::size_t length);

    // The text without making anything.
    std::string_view view() const {
        return inlineLength_ != 0 ? std::string_view(inlineBytes(), inlineLength_) : std::string_view(text_);
    }
    // Valid as long as the string lives.
    const std::string& string() const { return inlineLength_ != 0 ? inlineString() : text_; }
    std::size_t length() const { return inlineLength_ != 0 ? inlineLength_ : text_.size(); }
    bool isEqualToString(std::string_view text) const { return view() == text; }

    // Equal to any NSString of the same bytes.
    bool isEqual(const NSObject* other) const override;
    std::size_t hash() const override { return std::hash<std::string_view>()(view()); }
    std::string description() const override { return std::string(view()); }
    // Immutable: a copy is the same object.
    NSObject* copyWithZone(void*) const override;

    // An inline string's allocation is longer than the class: it is given
    // back with its own size, whoever drops the last reference.
    static void operator delete(NSString* s, std::destroying_delete_t) noexcept;
    // What a failed `new NSString()` gives back; the rest as NSObject's.
    static void operator delete(void* p, std::size_t size) noexcept { NSObject::operator delete(p, size); }
    static void* operator new(std::size_t size) { return NSObject::operator new(size); }
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

private:
    NSString(const char* bytes, std::uint32_t length);
    // The fields an inline string uses, its bytes following them.
    static std::size_t inlineAllocationSize(std::size_t length);
    const char* inlineBytes() const { return reinterpret_cast<const char*>(&lazy_ + 1); }
    const std::string& inlineString() const;

    // Nonzero for an inline string (an empty text is never made inline).
    std::uint32_t inlineLength_ = 0;
    union {
        // An ordinary string's text.
        std::string text_;
        // An inline string's std::string, made on first call of string().
        mutable std::atomic<std::string*> lazy_;
    };
};
