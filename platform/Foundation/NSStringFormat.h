#pragma once
// printf-style formatting with the platform's "%@": the object's description,
// "(null)" for nullptr. Arguments are typed, so a std::string may go to "%s"
// and a mismatched argument is converted instead of read as garbage.
//     NSFormat("%@ at %.1f (%d)", node, 2.5f, 7)
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

class NSObject;

class NSFormatArg {
public:
    enum class Kind { Signed, Unsigned, Real, String, Object, Pointer };

    template <class T>
        requires(std::is_integral_v<T> && std::is_signed_v<T>)
    NSFormatArg(T v) : kind_(Kind::Signed), i_(v) {}
    template <class T>
        requires(std::is_integral_v<T> && std::is_unsigned_v<T>)
    NSFormatArg(T v) : kind_(Kind::Unsigned), u_(v) {}
    template <class T>
        requires std::is_enum_v<T>
    NSFormatArg(T v) : kind_(Kind::Signed), i_(static_cast<int64_t>(v)) {}
    NSFormatArg(float v) : kind_(Kind::Real), d_(v) {}
    NSFormatArg(double v) : kind_(Kind::Real), d_(v) {}
    NSFormatArg(long double v) : kind_(Kind::Real), d_(static_cast<double>(v)) {}
    NSFormatArg(const char* s) : kind_(Kind::String), s_(s ? std::string_view(s) : std::string_view()), null_(!s) {}
    NSFormatArg(const std::string& s) : kind_(Kind::String), s_(s) {}
    NSFormatArg(std::string_view s) : kind_(Kind::String), s_(s) {}
    NSFormatArg(std::nullptr_t) : kind_(Kind::Object), o_(nullptr) {}
    template <class T>
        requires std::is_base_of_v<NSObject, T>
    NSFormatArg(const T* o) : kind_(Kind::Object), o_(o) {}
    template <class T>
        requires(!std::is_base_of_v<NSObject, T> && !std::is_same_v<std::remove_cv_t<T>, char>)
    NSFormatArg(const T* p) : kind_(Kind::Pointer), p_(p) {}
    // Refs and other holders of an object pointer.
    template <class R>
        requires requires(const R& r) { { r.get() } -> std::convertible_to<const NSObject*>; }
    NSFormatArg(const R& r) : NSFormatArg(r.get()) {}

    Kind kind() const { return kind_; }
    int64_t asSigned() const;
    uint64_t asUnsigned() const;
    double asReal() const;
    // Text for "%s" and "%@"; isNull answers true for a null C string or object.
    std::string asText() const;
    bool isNull() const;
    const void* asPointer() const;

private:
    Kind kind_;
    int64_t i_ = 0;
    uint64_t u_ = 0;
    double d_ = 0;
    std::string_view s_;
    bool null_ = false;
    const NSObject* o_ = nullptr;
    const void* p_ = nullptr;
};

// Formats with an argument list. Missing arguments format as 0 or "(null)".
std::string NSFormatArgs(std::string_view fmt, std::span<const NSFormatArg> args);

template <class... A>
std::string NSFormat(std::string_view fmt, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
        return NSFormatArgs(fmt, {});
    } else {
        const NSFormatArg list[] = {NSFormatArg(args)...};
        return NSFormatArgs(fmt, list);
    }
}
