#pragma once
// Selectors: names interned once, so two selectors are equal exactly when their
// names are. `NSSelectorFromString("playClicked:")` and a selector written in
// code with the same name are the same pointer.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

class NSObject;

class NSSelectorRecord {
public:
    explicit NSSelectorRecord(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    // Number of arguments: the number of ':' in the name.
    unsigned argumentCount() const;

private:
    std::string name_;
};

using SEL = const NSSelectorRecord*;

// Interns the name; thread-safe. An empty name answers nullptr.
SEL NSSelectorFromString(std::string_view name);
// The name of a selector, "" for nullptr.
std::string NSStringFromSelector(SEL sel);
// Short form for selectors written in code: sel("tick:").
inline SEL sel(std::string_view name) { return NSSelectorFromString(name); }

// One argument or result of a message sent by selector. Objects travel as
// NSObject*, numbers as the widest of their kind; the receiving method's
// parameter types decide the conversion.
using NSArg = std::variant<std::monostate, NSObject*, bool, int64_t, double, std::string>;
