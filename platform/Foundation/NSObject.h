#pragma once
// The root of every reference-counted class.
//
// Life: `new T()` (or alloc<T>()) gives a count of 1 with every field at its
// default; a virtual `init...` member then runs and may reach overrides.
// retain/release adjust the count; the destructor is `dealloc` and runs
// exactly when the count reaches 0. autorelease hands one reference to the
// innermost autorelease pool of the calling thread; retainCount includes it
// until that pool drains.
#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSObjectArena.h"
#include "Foundation/NSSelector.h"

// The platform's "not found" index.
constexpr unsigned NSNotFound = 0x7FFFFFFF;

class NSObject {
public:
    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;
    virtual ~NSObject();

    // Every instance (of any subclass, whatever its size) comes from the
    // thread's open NSObjectArena scope when there is one, else from the heap;
    // delete gives the memory back where it came from, on any thread.
    static void* operator new(std::size_t size) { return NSObjectArena::allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { NSObjectArena::deallocate(p, size); }
    // Over-aligned subclasses and placement stay with the language's own.
    static void* operator new(std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept {
        NSObjectArena::heapDelete(p, size, align);
    }
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    // --- class record -----------------------------------------------------
    static NSClass* staticClass();
    virtual NSClass* getClass() const { return staticClass(); }
    const std::string& className() const { return getClass()->name(); }
    bool isKindOfClass(const NSClass* cls) const { return getClass()->isSubclassOf(cls); }
    bool isMemberOfClass(const NSClass* cls) const { return getClass() == cls; }
    template <class T> bool isKindOf() const { return dynamic_cast<const T*>(this) != nullptr; }

    // --- reference counting ------------------------------------------------
    NSObject* retain() {
        refs_.fetch_add(1, std::memory_order_relaxed);
        return this;
    }
    void release();
    NSObject* autorelease();
    unsigned retainCount() const { return refs_.load(std::memory_order_relaxed); }

    // --- initialisation, identity, description -----------------------------
    // Plain `init`; a class that refuses it overrides and asserts.
    virtual bool init() { return true; }
    virtual std::string description() const;
    virtual bool isEqual(const NSObject* other) const { return this == other; }
    virtual std::size_t hash() const { return reinterpret_cast<std::uintptr_t>(this); }

    // Copies answer an owned object (+1). A class that is not copyable raises
    // "NSInvalidArgumentException".
    virtual NSObject* copyWithZone(void* zone) const;
    virtual NSObject* mutableCopyWithZone(void* zone) const;
    NSObject* copy() const { return copyWithZone(nullptr); }
    NSObject* mutableCopy() const { return mutableCopyWithZone(nullptr); }

    // --- messages by selector ----------------------------------------------
    bool respondsToSelector(SEL sel) const { return getClass()->instancesRespondToSelector(sel); }
    static bool instancesRespondToSelector(SEL sel) { return staticClass()->instancesRespondToSelector(sel); }
    // Raises "NSInvalidArgumentException" for a selector the class lacks.
    NSArg performSelector(SEL sel);
    NSArg performSelector(SEL sel, NSArg a);
    NSArg performSelector(SEL sel, NSArg a, NSArg b);
    // Key-value setting of a field the class registered (NSClass::field).
    // Raises "NSUnknownKeyException" for a key the class lacks and
    // "NSInvalidArgumentException" for a value of another class.
    void setValueForKey(NSObject* value, const std::string& key);
    // Posts the message to the main run loop. The receiver and an object
    // argument are retained until it has run. With `wait` from the main thread
    // it runs at once; from another thread the caller blocks until it ran.
    void performSelectorOnMainThread(SEL sel, NSObject* arg, bool wait);
    // A one-shot timer on the current thread's run loop.
    void performSelectorAfterDelay(SEL sel, NSObject* arg, double delay);
    // Cancels what performSelectorAfterDelay scheduled on the current thread's
    // run loop for this receiver (and, when given, this selector).
    static void cancelPreviousPerformRequests(NSObject* target, SEL sel = nullptr);

private:
    std::atomic<uint32_t> refs_{1};
};

// --- class declaration macros ------------------------------------------------
// Inside the class body (public section follows):
//     class CCNode : public NSObject { NS_CLASS(CCNode, NSObject) ... };
// In the source file, once, with optional method registrations:
//     NS_IMPLEMENT_CLASS(CCNode, NSObject,
//         cls.method("onEnter", &CCNode::onEnter);
//     )
#define NS_CLASS(Name, Super)                                             \
public:                                                                  \
    using super = Super;                                                 \
    static NSClass* staticClass();                                       \
    NSClass* getClass() const override { return staticClass(); }         \
    static bool instancesRespondToSelector(SEL sel) {                    \
        return staticClass()->instancesRespondToSelector(sel);           \
    }

#define NS_IMPLEMENT_CLASS(Name, Super, ...)                                        \
    NSClass* Name::staticClass() {                                                  \
        static NSClass* record = NSClass::make<Name>(#Name, Super::staticClass(),   \
                                                     [](NSClass& cls) {             \
                                                         (void)cls;                 \
                                                         __VA_ARGS__                \
                                                     });                            \
        return record;                                                              \
    }                                                                               \
    [[maybe_unused]] static const NSClassRegistrar ns_registrar_##Name(&Name::staticClass);

// --- creation helpers ----------------------------------------------------------
// alloc + init…: answers an owned object, or nullptr (after releasing it) when
// the initialiser fails.
template <class T, class Init>
T* NSInitOwned(T* obj, Init&& init);

template <class T, class Init>
T* NSMake(Init&& init) {
    return NSInitOwned(new T(), std::forward<Init>(init));
}

// Runs an initialiser on a freshly allocated object: answers it, or nullptr
// after releasing it when the initialiser fails or throws.
template <class T, class Init>
T* NSInitOwned(T* obj, Init&& init) {
    bool ok;
    try {
        ok = std::forward<Init>(init)(obj);
    } catch (...) {
        obj->release();  // an initialiser that asserts leaks nothing
        throw;
    }
    if (!ok) {
        obj->release();
        return nullptr;
    }
    return obj;
}

// A new instance of the receiver's own class (copies and reverses of a
// subclass are of that subclass), not yet initialised; asserts when the class
// cannot be built without arguments.
template <class T>
T* NSAllocSameClass(const T* receiver);

// alloc of the receiver's class + the initialiser: owned (+1) or nullptr.
template <class T, class Init>
T* NSMakeSameClass(const T* receiver, Init&& init) {
    return NSInitOwned(NSAllocSameClass(receiver), std::forward<Init>(init));
}

template <class T, class Init>
T* NSMakeSameClassAutoreleased(const T* receiver, Init&& init) {
    T* obj = NSMakeSameClass(receiver, std::forward<Init>(init));
    if (obj) obj->autorelease();
    return obj;
}

// The same, autoreleased: what a class factory answers.
template <class T, class Init>
T* NSMakeAutoreleased(Init&& init) {
    T* obj = NSMake<T>(std::forward<Init>(init));
    if (obj) obj->autorelease();
    return obj;
}

// alloc + init + autorelease of a class with a plain `init`.
template <class T>
T* NSCreate() {
    return NSMakeAutoreleased<T>([](T* o) { return o->init(); });
}

// Typed retain and autorelease that keep the pointer's static type; both
// accept nullptr, as messages to nil do nothing.
template <class T>
T* NSRetain(T* obj) {
    if (obj) obj->retain();
    return obj;
}
template <class T>
void NSRelease(T* obj) {
    if (obj) obj->release();
}
template <class T>
T* NSAutorelease(T* obj) {
    if (obj) obj->autorelease();
    return obj;
}

// Replaces an owned (retained) pointer field: retains the new value first, so
// assigning an object to itself is safe.
template <class T, class U>
void NSAssignRetained(T*& field, U* value) {
    if (value) value->retain();
    if (field) field->release();
    field = value;
}

// A checked downcast that answers nullptr for nil or another class.
template <class T>
T* NSCast(NSObject* obj) {
    return dynamic_cast<T*>(obj);
}
template <class T>
const T* NSCast(const NSObject* obj) {
    return dynamic_cast<const T*>(obj);
}

// A message to a possibly-nil receiver: does nothing and answers a
// default-constructed result when the receiver is nullptr.
//     NSSend(sprite, &CCSprite::setOpacity, 128);
template <class T, class M, class... A>
auto NSSend(T* receiver, M method, A&&... args) {
    using R = decltype((receiver->*method)(std::forward<A>(args)...));
    if (!receiver) {
        if constexpr (std::is_void_v<R>) return;
        else return std::remove_cvref_t<R>{};
    } else {
        return (receiver->*method)(std::forward<A>(args)...);
    }
}

template <class T>
T* NSAllocSameClass(const T* receiver) {
    auto* obj = dynamic_cast<T*>(receiver->getClass()->alloc());
    NSAssert(obj != nullptr, "%s cannot be built from its class", receiver->className());
    return obj;
}
