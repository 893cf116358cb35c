#include "Foundation/NSObject.h"

#include <cstdio>
#include <typeinfo>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSException.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSTimer.h"

NSClass* NSObject::staticClass() {
    static NSClass* record = NSClass::make<NSObject>("NSObject", nullptr, [](NSClass& cls) {
        cls.method("description", &NSObject::description);
        cls.method("retain", &NSObject::retain);
        cls.method("release", &NSObject::release);
        cls.method("autorelease", &NSObject::autorelease);
    });
    return record;
}
[[maybe_unused]] static const NSClassRegistrar ns_registrar_NSObject(&NSObject::staticClass);

NSObject::~NSObject() = default;

void NSObject::release() {
    // A count of 1 is the caller's own reference: no other thread holds one
    // to change it, so the last release skips the locked decrement (most
    // objects of a dropped graph have no other owner).
    if (refs_.load(std::memory_order_acquire) == 1 || refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // The graph this object heads gives its pieces back block by block.
        NSObjectArena::BatchedReleases batch;
        // Strings are most of a decoded graph's objects and their class is
        // final: deleted without the virtual destructor's indirect call.
        if (&typeid(*this) == &typeid(NSString))
            delete static_cast<NSString*>(this);
        else
            delete this;
    }
}

NSObject* NSObject::autorelease() {
    NSAutoreleasePool::addObject(this);
    return this;
}

std::string NSObject::description() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", static_cast<const void*>(this));
    return "<" + className() + ": " + buf + ">";
}

NSObject* NSObject::copyWithZone(void*) const {
    NSException::raise(NSInvalidArgumentException,
                       "-[" + className() + " copyWithZone:]: unrecognized selector sent to instance");
}

NSObject* NSObject::mutableCopyWithZone(void*) const {
    NSException::raise(NSInvalidArgumentException,
                       "-[" + className() + " mutableCopyWithZone:]: unrecognized selector sent to instance");
}

namespace {
NSArg invoke(NSObject* self, SEL sel, const NSArg* args, unsigned given) {
    const NSMethod* m = self->getClass()->lookup(sel);
    if (!m) {
        NSException::raise(NSInvalidArgumentException, NSFormat("-[%@ %@]: unrecognized selector sent to instance %p",
                                                                self->className(), NSStringFromSelector(sel), self));
    }
    // Missing trailing arguments arrive as nil/0, as an unused register would.
    NSArg padded[3];
    for (unsigned i = 0; i < given && i < 3; ++i) padded[i] = args[i];
    return m->imp(self, padded);
}
}  // namespace

NSArg NSObject::performSelector(SEL s) { return invoke(this, s, nullptr, 0); }

NSArg NSObject::performSelector(SEL s, NSArg a) {
    NSArg args[] = {std::move(a)};
    return invoke(this, s, args, 1);
}

NSArg NSObject::performSelector(SEL s, NSArg a, NSArg b) {
    NSArg args[] = {std::move(a), std::move(b)};
    return invoke(this, s, args, 2);
}

void NSObject::setValueForKey(NSObject* value, const std::string& key) {
    const NSClass::FieldSetter* setter = getClass()->fieldSetter(key);
    if (!setter)
        NSException::raise(NSUnknownKeyException,
                           "[<" + className() + "> setValue:forKey:]: this class is not key value coding-compliant for the key " + key + ".");
    (*setter)(this, value);
}

void NSObject::performSelectorOnMainThread(SEL s, NSObject* arg, bool wait) {
    if (wait && NSThread::isMainThread()) {
        performSelector(s, NSArg(arg));
        return;
    }
    Ref<NSObject> self(this), keep(arg);
    auto task = [self, keep, s] { self->performSelector(s, NSArg(keep.get())); };
    if (wait)
        NSRunLoop::mainRunLoop()->performAndWait(task);
    else
        NSRunLoop::mainRunLoop()->perform(task);
}

void NSObject::performSelectorAfterDelay(SEL s, NSObject* arg, double delay) {
    NSTimer* t = NSTimer::timerWithTimeInterval(delay, this, s, arg, false);
    t->setPerformRequest(true);
    NSRunLoop::currentRunLoop()->addTimer(t);
}

void NSObject::cancelPreviousPerformRequests(NSObject* target, SEL s) {
    NSRunLoop::currentRunLoop()->cancelPerformRequests(target, s);
}
