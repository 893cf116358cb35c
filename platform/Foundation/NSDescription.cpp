/*
 * Renders an object tree as indented text by recursing through arrays, dictionaries and sets, one
 * level deeper for each nesting. Strings and dictionary keys pass through the same quoting, and
 * other objects supply their own description.
 */
#include "Foundation/NSDescription.h"

#include "Foundation/NSArray.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSSet.h"
#include "Foundation/NSString.h"

namespace {

bool isPlainWord(const std::string& s) {
    // An empty string must be quoted, or nothing would show in its place.
    if (s.empty()) return false;
    // Read as unsigned char so that bytes of multi-byte UTF-8 characters compare as 0x80 and
    // above; they count as plain.
    for (unsigned char c : s) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                     c == '$' || c == '.' || c == '/' || c == ':' || c == '-' || c >= 0x80;
        if (!plain) return false;
    }
    return true;
}

std::string quoted(const std::string& s) {
    if (isPlainWord(s)) return s;
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

std::string indent(unsigned level) { return std::string(4 * level, ' '); }

}  // namespace

// The caller has already indented the opening line, so level applies to the closing bracket and
// level + 1 to the elements.
std::string NSDescriptionWithIndent(const NSObject* object, unsigned level) {
    if (!object) return "(null)";
    if (auto* s = NSCast<NSString>(object)) return quoted(s->string());
    if (auto* a = NSCast<NSArray>(object)) {
        if (a->empty()) return "()";
        std::string out = "(\n";
        unsigned i = 0;
        for (NSObject* o : *a) {
            out += indent(level + 1) + NSDescriptionWithIndent(o, level + 1);
            // Arrays and sets put commas between elements and none after the last, whereas each
            // dictionary entry ends in a semicolon.
            out += ++i < a->count() ? ",\n" : "\n";
        }
        return out + indent(level) + ")";
    }
    if (auto* d = NSCast<NSDictionary>(object)) {
        if (d->empty()) return "{}";
        std::string out = "{\n";
        for (auto [key, value] : *d)
            out += indent(level + 1) + quoted(key) + " = " + NSDescriptionWithIndent(value, level + 1) + ";\n";
        return out + indent(level) + "}";
    }
    if (auto* set = NSCast<NSSet>(object)) {
        if (set->empty()) return "{()}";
        std::string out = "{(\n";
        unsigned i = 0;
        for (NSObject* o : *set) {
            out += indent(level + 1) + NSDescriptionWithIndent(o, level + 1);
            out += ++i < set->count() ? ",\n" : "\n";
        }
        return out + indent(level) + ")}";
    }
    // Collections must not get this far: NSDictionary::description() calls back into this
    // function, so falling through would recurse without end.
    return object->description();
}
