#pragma once
// Class records: name, superclass, factory, a method table keyed by selector
// (inherited through the superclass chain), and the class lock that the
// shared-instance accessors take.
#include <functional>
#include <mutex>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <unordered_map>
#include <vector>

#include "Foundation/NSSelector.h"

class NSObject;
class NSClass;

namespace ns_detail {

// Converts a message argument to a method's parameter type.
template <class P>
std::remove_cvref_t<P> argumentAs(const NSArg& a);

template <class R>
NSArg resultOf(R&& r);

[[noreturn]] void badArgument(const char* expected);

}  // namespace ns_detail

struct NSMethod {
    SEL selector = nullptr;
    unsigned argumentCount = 0;
    std::function<NSArg(NSObject* self, const NSArg* args)> imp;
};

class NSClass {
public:
    using Factory = NSObject* (*)();

    NSClass(std::string name, NSClass* superclass, Factory factory);

    // Builds the record of class T and runs `setup` on it (method registrations).
    template <class T, class Setup>
    static NSClass* make(const char* name, NSClass* superclass, Setup&& setup) {
        Factory factory = nullptr;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            factory = [] { return static_cast<NSObject*>(new T()); };
        }
        auto* cls = new NSClass(name, superclass, factory);
        setup(*cls);
        return cls;
    }

    const std::string& name() const { return name_; }
    NSClass* superclass() const { return superclass_; }
    bool isSubclassOf(const NSClass* other) const;

    // A new, not yet initialised instance (count 1); nullptr for a class that
    // cannot be built without arguments.
    NSObject* alloc() const { return factory_ ? factory_() : nullptr; }
    // alloc + init + autorelease; nullptr when either fails.
    NSObject* createInstance() const;

    // Registers a method under a selector name. Member functions of the class
    // or of a base; virtual members dispatch to the receiver's override.
    template <class C, class R, class... P>
    void method(const char* selName, R (C::*fn)(P...)) {
        addMethod(selName, sizeof...(P), makeImp<C, R, P...>(fn));
    }
    template <class C, class R, class... P>
    void method(const char* selName, R (C::*fn)(P...) const) {
        addMethod(selName, sizeof...(P), makeImp<const C, R, P...>(fn));
    }

    // Registers an object field that key-value setting may assign by name:
    // a plain pointer (not retained) or a Ref (retained) to an NSObject class.
    template <class C, class T>
    void field(const char* key, T C::*member);
    // The setter of a named field, looked up through the superclass chain;
    // nullptr when the class has no such key.
    using FieldSetter = std::function<void(NSObject* self, NSObject* value)>;
    const FieldSetter* fieldSetter(const std::string& key) const;

    const NSMethod* lookup(SEL sel) const;
    bool instancesRespondToSelector(SEL sel) const { return lookup(sel) != nullptr; }

    // Recursive: a shared accessor takes it, then alloc may take it again.
    std::recursive_mutex& lock() { return lock_; }

    // Class by name, as registered by NS_IMPLEMENT_CLASS; nullptr when unknown.
    static NSClass* named(const std::string& name);
    // A class that exists only on some devices answers to its name only while
    // `available` says so (nullptr: always).
    static void setAvailability(const std::string& name, bool (*available)());
    static void registerClass(NSClass* cls);

private:
    void addMethod(const char* selName, unsigned argc,
                   std::function<NSArg(NSObject*, const NSArg*)> imp);

    template <class C, class R, class... P, class Fn>
    static std::function<NSArg(NSObject*, const NSArg*)> makeImp(Fn fn);

    std::string name_;
    NSClass* superclass_;
    Factory factory_;
    std::unordered_map<SEL, NSMethod> methods_;
    std::unordered_map<std::string, FieldSetter> fields_;
    std::recursive_mutex lock_;
};

// Registers a class by name at start-up (see NS_IMPLEMENT_CLASS).
struct NSClassRegistrar {
    explicit NSClassRegistrar(NSClass* (*get)()) { NSClass::registerClass(get()); }
};

NSClass* NSClassFromString(const std::string& name);
std::string NSStringFromClass(const NSClass* cls);

// ---------------------------------------------------------------------------
// Implementation of the argument conversions.

namespace ns_detail {

template <class P>
std::remove_cvref_t<P> argumentAs(const NSArg& a) {
    using T = std::remove_cvref_t<P>;
    if constexpr (std::is_pointer_v<T> && std::is_base_of_v<NSObject, std::remove_cv_t<std::remove_pointer_t<T>>>) {
        if (std::holds_alternative<std::monostate>(a)) return nullptr;
        if (auto p = std::get_if<NSObject*>(&a)) {
            if (!*p) return nullptr;
            auto* cast = dynamic_cast<T>(*p);
            if (!cast) badArgument("an object of the parameter's class");
            return cast;
        }
        badArgument("an object");
    } else if constexpr (std::is_same_v<T, bool>) {
        if (auto p = std::get_if<bool>(&a)) return *p;
        if (auto p = std::get_if<int64_t>(&a)) return *p != 0;
        if (auto p = std::get_if<double>(&a)) return *p != 0;
        if (auto p = std::get_if<NSObject*>(&a)) return *p != nullptr;
        if (std::holds_alternative<std::monostate>(a)) return false;
        badArgument("a boolean");
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        if (auto p = std::get_if<double>(&a)) return static_cast<T>(*p);
        if (auto p = std::get_if<int64_t>(&a)) return static_cast<T>(*p);
        if (auto p = std::get_if<bool>(&a)) return static_cast<T>(*p);
        if (std::holds_alternative<std::monostate>(a)) return T{};
        badArgument("a number");
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (auto p = std::get_if<std::string>(&a)) return *p;
        if (std::holds_alternative<std::monostate>(a)) return std::string();
        badArgument("a string");
    } else {
        static_assert(std::is_same_v<T, NSArg>, "unsupported parameter type for a selector method");
        return a;
    }
}

template <class R>
NSArg resultOf(R&& r) {
    using T = std::remove_cvref_t<R>;
    if constexpr (std::is_pointer_v<T>) {
        return NSArg(static_cast<NSObject*>(const_cast<std::remove_const_t<std::remove_pointer_t<T>>*>(r)));
    } else if constexpr (std::is_same_v<T, bool>) {
        return NSArg(r);
    } else if constexpr (std::is_floating_point_v<T>) {
        return NSArg(static_cast<double>(r));
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        return NSArg(static_cast<int64_t>(r));
    } else if constexpr (std::is_same_v<T, std::string>) {
        return NSArg(std::string(r));
    } else {
        static_assert(std::is_same_v<T, NSArg>, "unsupported result type for a selector method");
        return NSArg(r);
    }
}

}  // namespace ns_detail

namespace ns_detail {
template <class T>
struct FieldTraits;
template <class U>
struct FieldTraits<U*> {
    using Object = U;
    static void assign(U*& slot, U* value) { slot = value; }
};
template <template <class> class R, class U>
struct FieldTraits<R<U>> {
    using Object = U;
    static void assign(R<U>& slot, U* value) { slot = value; }
};
}  // namespace ns_detail

template <class C, class T>
void NSClass::field(const char* key, T C::*member) {
    using Traits = ns_detail::FieldTraits<T>;
    using U = typename Traits::Object;
    fields_[key] = [member](NSObject* self, NSObject* value) {
        auto* target = dynamic_cast<C*>(self);
        if (!target) ns_detail::badArgument("a receiver of the field's class");
        U* typed = nullptr;
        if (value) {
            typed = dynamic_cast<U*>(value);
            if (!typed) ns_detail::badArgument("an object of the field's class");
        }
        Traits::assign(target->*member, typed);
    };
}

template <class C, class R, class... P, class Fn>
std::function<NSArg(NSObject*, const NSArg*)> NSClass::makeImp(Fn fn) {
    return [fn](NSObject* self, const NSArg* args) -> NSArg {
        auto* target = dynamic_cast<C*>(self);
        if (!target) ns_detail::badArgument("a receiver of the method's class");
        return [&]<std::size_t... I>(std::index_sequence<I...>) -> NSArg {
            (void)args;
            if constexpr (std::is_void_v<R>) {
                (target->*fn)(ns_detail::argumentAs<P>(args[I])...);
                return NSArg{};
            } else {
                return ns_detail::resultOf((target->*fn)(ns_detail::argumentAs<P>(args[I])...));
            }
        }(std::index_sequence_for<P...>{});
    };
}
