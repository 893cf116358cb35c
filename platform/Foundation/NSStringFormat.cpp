/*
 * Turns a printf-style format and a list of typed arguments into text. NSFormatArgs scans the
 * format once from left to right, and each conversion, or a '*' standing for a width or precision,
 * takes the next argument in order. The conversion letter, not the kind of the argument, decides
 * which as... method reads the value. Numbers, characters and pointers then go through snprintf
 * with a rebuilt specification, while "%s" and "%@" are padded and cut here. The arguments only
 * view their strings and objects, so these must live until the call returns.
 */
#include "Foundation/NSStringFormat.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "Foundation/NSObject.h"

int64_t NSFormatArg::asSigned() const {
    switch (kind_) {
        case Kind::Signed: return i_;
        case Kind::Unsigned: return static_cast<int64_t>(u_);
        case Kind::Real: return static_cast<int64_t>(d_);
        case Kind::Object: return static_cast<int64_t>(reinterpret_cast<intptr_t>(o_));
        case Kind::Pointer: return static_cast<int64_t>(reinterpret_cast<intptr_t>(p_));
        case Kind::String: return 0;
    }
    return 0;
}

uint64_t NSFormatArg::asUnsigned() const {
    switch (kind_) {
        case Kind::Signed: return static_cast<uint64_t>(i_);
        case Kind::Unsigned: return u_;
        // A negative real goes through int64_t because converting it straight to an unsigned type
        // is undefined. So -1.0 becomes the 64-bit pattern of -1, which a plain "%u" then narrows
        // to 4294967295.
        case Kind::Real: return d_ < 0 ? static_cast<uint64_t>(static_cast<int64_t>(d_)) : static_cast<uint64_t>(d_);
        case Kind::Object: return reinterpret_cast<uintptr_t>(o_);
        case Kind::Pointer: return reinterpret_cast<uintptr_t>(p_);
        case Kind::String: return 0;
    }
    return 0;
}

// Strings, objects and pointers have no numeric reading here and give 0.
double NSFormatArg::asReal() const {
    switch (kind_) {
        case Kind::Signed: return static_cast<double>(i_);
        case Kind::Unsigned: return static_cast<double>(u_);
        case Kind::Real: return d_;
        default: return 0;
    }
}

// Covers raw pointers as well as C strings and objects. A number is not null, even when it is 0.
bool NSFormatArg::isNull() const {
    return (kind_ == Kind::String && null_) || (kind_ == Kind::Object && !o_) || (kind_ == Kind::Pointer && !p_);
}

// Lets "%s" and "%@" accept any kind of argument: an object gives its description, a number its
// decimal form, and a null string or object "(null)".
std::string NSFormatArg::asText() const {
    switch (kind_) {
        case Kind::String: return null_ ? std::string("(null)") : std::string(s_);
        case Kind::Object: return o_ ? o_->description() : std::string("(null)");
        case Kind::Signed: return std::to_string(i_);
        case Kind::Unsigned: return std::to_string(u_);
        case Kind::Real: {
            char b[64];
            std::snprintf(b, sizeof b, "%g", d_);
            return b;
        }
        case Kind::Pointer: {
            char b[32];
            std::snprintf(b, sizeof b, "%p", p_);
            return b;
        }
    }
    return {};
}

// For a string this is the address of its characters, and for a number its value taken as an
// address.
const void* NSFormatArg::asPointer() const {
    switch (kind_) {
        case Kind::Object: return o_;
        case Kind::Pointer: return p_;
        case Kind::String: return s_.data();
        default: return reinterpret_cast<const void*>(static_cast<uintptr_t>(asUnsigned()));
    }
}

namespace {

// The values are taken by copy because they may be formatted twice: once into the stack buffer and
// again if the result did not fit.
template <class... V>
void appendPrintf(std::string& out, const std::string& spec, V... v) {
    char small[128];
    int n = std::snprintf(small, sizeof small, spec.c_str(), v...);
    // A negative result is an encoding error; nothing is appended.
    if (n < 0) return;
    // snprintf returns the length without the terminator, so 127 characters still fit in the 128
    // bytes and 128 do not. Appending by length also keeps a zero byte that "%c" produced.
    if (static_cast<size_t>(n) < sizeof small) {
        out.append(small, static_cast<size_t>(n));
        return;
    }
    // One byte more than the text, for the terminator snprintf writes; the append below leaves it
    // out.
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), spec.c_str(), v...);
    out.append(big.data(), static_cast<size_t>(n));
}

// Pads or truncates already-formatted text the way "%-12.3s" would.
void appendText(std::string& out, const std::string& text, bool left, int width, int precision) {
    // Width and precision count bytes, and -1 means not given. A precision of 0 is a real limit
    // and leaves no text.
    std::string t = precision >= 0 && static_cast<size_t>(precision) < text.size() ? text.substr(0, precision) : text;
    if (width > 0 && t.size() < static_cast<size_t>(width)) {
        std::string pad(static_cast<size_t>(width) - t.size(), ' ');
        out += left ? t + pad : pad + t;
    } else {
        out += t;
    }
}

}  // namespace

std::string NSFormatArgs(std::string_view fmt, std::span<const NSFormatArg> args) {
    std::string out;
    out.reserve(fmt.size() + 16);
    size_t next = 0;
    // Stands in for every argument past the end of the list. As a null C string it reads as 0 for
    // numbers, nullptr for "%p" and "(null)" for text.
    static const NSFormatArg kMissing(static_cast<const char*>(nullptr));
    auto take = [&]() -> const NSFormatArg& { return next < args.size() ? args[next++] : kMissing; };

    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            continue;
        }
        // Remembers where the '%' stood, so that an incomplete or unknown conversion can be copied
        // out unchanged.
        size_t start = i++;
        if (i >= fmt.size()) {
            out += '%';
            break;
        }
        if (fmt[i] == '%') {
            out += '%';
            continue;
        }
        std::string flags;
        while (i < fmt.size() && std::strchr("-+ #0'", fmt[i])) flags += fmt[i++];
        // -1 means absent, which differs from 0: "%.0f" asks for no decimals, while "%f" leaves
        // the default.
        int width = -1, precision = -1;
        if (i < fmt.size() && fmt[i] == '*') {
            // The width is taken before the value, so the arguments must come in the order width,
            // precision, value.
            width = static_cast<int>(take().asSigned());
            // As in printf, a negative '*' width means left-aligned: -5 acts like "%-5".
            if (width < 0) {
                flags += '-';
                width = -width;
            }
            ++i;
        } else {
            while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') width = (width < 0 ? 0 : width * 10) + (fmt[i++] - '0');
        }
        if (i < fmt.size() && fmt[i] == '.') {
            ++i;
            // A dot with no digits after it means a precision of 0.
            precision = 0;
            if (i < fmt.size() && fmt[i] == '*') {
                precision = static_cast<int>(take().asSigned());
                ++i;
            } else {
                while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') precision = precision * 10 + (fmt[i++] - '0');
            }
        }
        std::string length;
        while (i < fmt.size() && std::strchr("hlqLzjt", fmt[i])) length += fmt[i++];
        // The format ended inside a conversion, as in "50%-3", so the unfinished piece is written
        // as it stands.
        if (i >= fmt.size()) {
            out.append(fmt.substr(start));
            break;
        }
        char conv = fmt[i];
        // The specification is rebuilt without the length letters, since each value is passed on
        // in one fixed type. A '*' has become its number by now, so snprintf expects just the one
        // value.
        std::string spec = "%" + flags;
        if (width >= 0) spec += std::to_string(width);
        if (precision >= 0) {
            spec += '.';
            spec += std::to_string(precision);
        }
        bool left = flags.find('-') != std::string::npos;

        switch (conv) {
            case 'd':
            case 'i': {
                int64_t v = take().asSigned();
                // The value is cut to the width the format names before it is printed as 64 bits.
                // A plain "%d" of 4294967295 therefore prints -1, while "%ld" or "%lld" prints the
                // full number.
                if (length == "hh") v = static_cast<signed char>(v);
                else if (length == "h") v = static_cast<short>(v);
                else if (length.empty()) v = static_cast<int>(v);
                appendPrintf(out, spec + PRId64, v);
                break;
            }
            case 'u':
            case 'x':
            case 'X':
            case 'o': {
                uint64_t v = take().asUnsigned();
                // The same narrowing for unsigned values: "%hhu" of 300 prints 44.
                if (length == "hh") v = static_cast<unsigned char>(v);
                else if (length == "h") v = static_cast<unsigned short>(v);
                else if (length.empty()) v = static_cast<unsigned>(v);
                const char* p = conv == 'u' ? PRIu64 : conv == 'x' ? PRIx64 : conv == 'X' ? PRIX64 : PRIo64;
                appendPrintf(out, spec + p, v);
                break;
            }
            case 'c':
            case 'C':
                appendPrintf(out, spec + "c", static_cast<int>(static_cast<unsigned char>(take().asSigned())));
                break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                appendPrintf(out, spec + conv, take().asReal());
                break;
            case 's':
            case 'S':
            case '@':
                // The length letters have no effect on text, and the '0' flag does not either:
                // padding is done with spaces.
                appendText(out, take().asText(), left, width, precision);
                break;
            case 'p':
                appendPrintf(out, spec + "p", take().asPointer());
                break;
            // An unknown letter takes no value of its own, but a '*' before it has already used up
            // an argument.
            default:
                // Unknown conversion: keep the text as written.
                out.append(fmt.substr(start, i - start + 1));
                break;
        }
    }
    return out;
}
