/*
 * Keeps the runtime records of classes and answers questions about them by name, selector and
 * field key. Method and field lookups walk from a class up through its superclasses, so the
 * nearest definition wins and a subclass overrides its base. A process-wide table guarded by one
 * mutex maps names to records and to optional availability callbacks; registration fills it and
 * lookup by name reads it.
 */
#include "Foundation/NSClass.h"

#include "Foundation/NSException.h"
#include "Foundation/NSObject.h"

namespace ns_detail {
void badArgument(const char* expected) {
    NSException::raise(NSInvalidArgumentException,
                       std::string("message sent by selector with an argument that is not ") + expected);
}
}  // namespace ns_detail

NSClass::NSClass(std::string name, NSClass* superclass, Factory factory)
    : name_(std::move(name)), superclass_(superclass), factory_(factory) {}

bool NSClass::isSubclassOf(const NSClass* other) const {
    for (const NSClass* c = this; c; c = c->superclass_)
        if (c == other) return true;
    return false;
}

NSObject* NSClass::createInstance() const {
    NSObject* obj = alloc();
    if (!obj) return nullptr;
    // alloc returned a count of 1, so a refused init must give that reference back here.
    if (!obj->init()) {
        obj->release();
        return nullptr;
    }
    return obj->autorelease();
}

void NSClass::addMethod(const char* selName, unsigned argc, std::function<NSArg(NSObject*, const NSArg*)> imp) {
    SEL s = NSSelectorFromString(selName);
    methods_[s] = NSMethod{s, argc, std::move(imp)};
}

const NSMethod* NSClass::lookup(SEL sel) const {
    if (!sel) return nullptr;
    // The nearest table is searched first. The returned pointer refers into the map itself, and
    // registering the same selector again overwrites the entry behind it.
    for (const NSClass* c = this; c; c = c->superclass_) {
        auto it = c->methods_.find(sel);
        if (it != c->methods_.end()) return &it->second;
    }
    return nullptr;
}

const NSClass::FieldSetter* NSClass::fieldSetter(const std::string& key) const {
    for (const NSClass* c = this; c; c = c->superclass_) {
        auto it = c->fields_.find(key);
        if (it != c->fields_.end()) return &it->second;
    }
    return nullptr;
}

namespace {
struct ClassTable {
    std::mutex lock;
    std::unordered_map<std::string, NSClass*> byName;
    std::unordered_map<std::string, bool (*)()> availability;
};
ClassTable& classes() {
    // Allocated on first use and not destroyed, so registrars running during static initialisation
    // find it built, and lookups during exit still work.
    static ClassTable* t = new ClassTable;
    return *t;
}
}  // namespace

NSClass* NSClass::named(const std::string& name) {
    auto& t = classes();
    bool (*available)() = nullptr;
    NSClass* found = nullptr;
    {
        std::lock_guard g(t.lock);
        auto it = t.byName.find(name);
        if (it == t.byName.end()) return nullptr;
        found = it->second;
        auto a = t.availability.find(name);
        if (a != t.availability.end()) available = a->second;
    }
    // The callback runs after the lock is released, because the mutex is not recursive and a
    // callback that looks up a class by name would deadlock.
    return available && !available() ? nullptr : found;
}

void NSClass::setAvailability(const std::string& name, bool (*available)()) {
    auto& t = classes();
    // The name need not be registered yet, since availability has its own map.
    std::lock_guard g(t.lock);
    if (available) t.availability[name] = available;
    else t.availability.erase(name);
}

void NSClass::registerClass(NSClass* cls) {
    if (!cls) return;
    auto& t = classes();
    std::lock_guard g(t.lock);
    t.byName[cls->name()] = cls;
}

NSClass* NSClassFromString(const std::string& name) { return NSClass::named(name); }
std::string NSStringFromClass(const NSClass* cls) { return cls ? cls->name() : std::string(); }
