/*
 * Turns a layout file, a property list of objects, outlets and actions, into connected objects.
 * The UINib factories parse the list and hold its root dictionary, bundle and name; nibs read by
 * path also stay in a process-wide map. Each instantiation runs a short-lived NibLoad over that
 * root, which builds the object trees depth first, makes the outlets, then the actions, and wakes
 * the responders last. An object that cannot be built ends the load with nullptr, while a bad
 * connection is reported and skipped. problems() takes the same path without an owner and collects
 * the reports that instantiateWithOwner logs.
 */
#include "UIKit/UINib.h"

#include <cctype>
#include <functional>
#include <map>
#include <unordered_map>

#include "Foundation/NSBundle.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSMutableDictionary.h"
#include "Foundation/NSStringUtilities.h"
#include "Foundation/NSPropertyListSerialization.h"
#include "Foundation/NSString.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UINibCoder.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UITextField.h"
#include "UIKit/UITextView.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIView.h"

NS_IMPLEMENT_CLASS(UINib, NSObject)

namespace {
// The map is allocated once and not deleted, so static destructors at exit do not release the kept
// nibs. It is emptied through forgetKeptNibs.
std::map<std::string, Ref<UINib>>& keptNibs() {
    static auto* kept = new std::map<std::string, Ref<UINib>>();
    return *kept;
}

// The classes layout files name are registered when their code is linked;
// naming them here links them into every program that loads layouts.
void linkViewClasses() {
    static const NSClass* const classes[] = {
        UIView::staticClass(),        UILabel::staticClass(),        UIButton::staticClass(),
        UIImageView::staticClass(),   UITextField::staticClass(),    UITextView::staticClass(),
        UIScrollView::staticClass(),  UISwitch::staticClass(),       UITableView::staticClass(),
        UITableViewCell::staticClass(), UIViewController::staticClass(), UINavigationItem::staticClass(),
        UIBarButtonItem::staticClass(),
    };
    (void)classes;
}

// A null dictionary, a missing key and a value of another type all read as an empty string, so
// callers need only test for empty.
std::string stringIn(NSDictionary* d, const char* key) {
    auto* s = NSCast<NSString>(d ? d->objectForKey(key) : nullptr);
    return s ? s->string() : std::string();
}

// One instantiation: makes the objects, connects them, wakes them.
class NibLoad {
public:
    using Report = std::function<void(const std::string&)>;

    // The nib, bundle and owner are plain pointers and must outlive the load; both callers hold a
    // Ref to the nib meanwhile.
    NibLoad(UINib* nib, NSBundle* bundle, NSObject* owner, bool checkOwnerClass, Report report)
        : nib_(nib), bundle_(bundle), owner_(owner), checkOwnerClass_(checkOwnerClass), report_(std::move(report)) {}

    // The top-level objects, or nullptr when an object was refused.
    NSArray* run() {
        linkViewClasses();
        NSDictionary* root = nib_->contents();
        auto* objects = NSCast<NSArray>(root->objectForKey("objects"));
        if (!objects) {
            problem("", "", "has no \"objects\" array");
            return nullptr;
        }
        NSMutableArray* top = NSMutableArray::array();
        for (unsigned i = 0; i < objects->count(); ++i) {
            NSObject* made = build(objects->objectAtIndex(i), 1);
            // One refused object abandons the whole load: nothing has been connected or woken yet,
            // and made_ drops its references when the NibLoad goes.
            if (!made) return nullptr;
            top->addObject(made);
        }
        // A list of the wrong type is reported but does not fail the load; the casts below then
        // pass over it.
        if (root->objectForKey("outlets") && !NSCast<NSArray>(root->objectForKey("outlets")))
            problem("", "", "\"outlets\" is not an array");
        if (root->objectForKey("actions") && !NSCast<NSArray>(root->objectForKey("actions")))
            problem("", "", "\"actions\" is not an array");
        // Connections wait until all objects exist, so an outlet may name an object that comes
        // later in the file or deep inside another tree.
        if (auto* outlets = NSCast<NSArray>(root->objectForKey("outlets")))
            for (unsigned i = 0; i < outlets->count(); ++i) connectOutlet(outlets->objectAtIndex(i));
        if (auto* actions = NSCast<NSArray>(root->objectForKey("actions")))
            for (unsigned i = 0; i < actions->count(); ++i) connectAction(actions->objectAtIndex(i));
        // made_ is in build order, a parent ahead of its subviews, so a view wakes before its
        // children. Outlets and actions are already in place for awakeFromNib to use.
        for (auto& o : made_) {
            if (auto* r = NSCast<UIResponder>(o.get())) r->awakeFromNib();
        }
        return top;
    }

private:
    void problem(const std::string& id, const std::string& cls, const std::string& what) {
        std::string line = "UINib: " + nib_->name() + ": ";
        if (!id.empty() || !cls.empty()) line += "object \"" + id + "\" (" + cls + "): ";
        report_(line + what);
    }

    // Makes one object and, by recursion, its subviews. A failed check reports its reason and
    // answers nullptr, which passes up through the parents to run(). The caller does not own the
    // result: made_ holds the reference.
    NSObject* build(NSObject* entry, int depth) {
        auto* d = NSCast<NSDictionary>(entry);
        if (!d) {
            problem("", "", "an object is not a dictionary");
            return nullptr;
        }
        const std::string id = stringIn(d, "id");
        const std::string className = stringIn(d, "class");
        // Top-level objects have depth 1 and a subview one more than its parent, so exactly
        // kMaxDepth levels are accepted. Testing before anything is made bounds the recursion.
        if (depth > UINib::kMaxDepth) {
            problem(id, className, "nested deeper than " + std::to_string(UINib::kMaxDepth) + " levels");
            return nullptr;
        }
        // made_ spans the whole load, not one tree: object number kMaxObjects is still built and
        // the next one is refused.
        if (made_.size() >= UINib::kMaxObjects) {
            problem(id, className, "more than " + std::to_string(UINib::kMaxObjects) + " objects");
            return nullptr;
        }
        // "owner" is reserved because resolve() handles that name before it looks at ids_.
        if (id.empty() || id == "owner") {
            problem(id, className, "needs an \"id\" other than \"owner\"");
            return nullptr;
        }
        // A parent enters its id before its subviews are built, so a child repeating an ancestor's
        // id is caught as well.
        if (ids_.count(id)) {
            problem(id, className, "its id is used twice");
            return nullptr;
        }
        NSClass* cls = NSClassFromString(className);
        if (!cls) {
            problem(id, className, "the class is not registered");
            return nullptr;
        }
        // The Ref takes over the reference from alloc(), so the early returns below release the
        // object.
        Ref<NSObject> object = Ref<NSObject>::adopt(cls->alloc());
        if (!object) {
            problem(id, className, "the class cannot be made from a layout file");
            return nullptr;
        }
        // The coder reads the properties with the object's frame and reuse identifier.
        auto* props = NSMutableDictionary::dictionary();
        // The properties are copied into a new dictionary because the nib's root is shared by
        // later instantiations and must not gain the keys added below.
        if (NSObject* p = d->objectForKey("properties")) {
            auto* pd = NSCast<NSDictionary>(p);
            if (!pd) {
                problem(id, className, "\"properties\" is not a dictionary");
                return nullptr;
            }
            for (const std::string& key : pd->allKeys()) props->setObject(pd->objectForKey(key), key);
        }
        // These are set after the properties, so a frame beside "properties" replaces one inside
        // it.
        for (const char* key : {"frame", "reuseIdentifier"})
            if (NSObject* v = d->objectForKey(key)) props->setObject(v, key);
        // An unknown key refuses the object, so a misspelling such as "subview" is reported
        // instead of quietly losing the children.
        for (const std::string& key : d->allKeys())
            if (key != "class" && key != "id" && key != "frame" && key != "properties" && key != "subviews" &&
                key != "reuseIdentifier") {
                problem(id, className, "unknown key \"" + key + "\"");
                return nullptr;
            }

        UINibCoder* coder = UINibCoder::coderWithProperties(props, bundle_);
        bool ok = false;
        try {
            // The first kind that matches picks the initialiser. A class without coder support
            // gets a plain init(), and only when props is empty: a frame alone is enough to refuse
            // it.
            if (auto* view = NSCast<UIView>(object.get())) ok = view->initWithCoder(coder);
            else if (auto* controller = NSCast<UIViewController>(object.get())) ok = controller->initWithCoder(coder);
            else if (auto* coding = dynamic_cast<NSCoding*>(object.get())) ok = coding->initWithCoder(coder);
            else ok = props->count() == 0 ? object->init() : (coder->fail("the class takes no properties"), false);
        } catch (const std::exception& e) {
            coder->fail(std::string("initialising raised: ") + e.what());
            ok = false;
        }
        const auto issues = coder->problems();
        // Problems noted by the coder refuse the object even if its initialiser answered true; the
        // general message covers a failure that left no reason.
        if (!ok || !issues.empty()) {
            for (const auto& issue : issues) problem(id, className, issue);
            if (issues.empty()) problem(id, className, "initialisation failed");
            return nullptr;
        }
        // ids_ stores a plain pointer that stays valid through the reference in made_, so the two
        // are filled together, and only after initialisation succeeded.
        ids_[id] = object.get();
        made_.push_back(object);

        if (NSObject* subs = d->objectForKey("subviews")) {
            auto* list = NSCast<NSArray>(subs);
            auto* view = NSCast<UIView>(object.get());
            if (!list || !view) {
                problem(id, className, list ? "has subviews but is not a view" : "\"subviews\" is not an array");
                return nullptr;
            }
            // Each child comes back with its own subviews already attached, and children are added
            // in list order.
            for (unsigned i = 0; i < list->count(); ++i) {
                NSObject* child = build(list->objectAtIndex(i), depth + 1);
                if (!child) return nullptr;
                auto* childView = NSCast<UIView>(child);
                if (!childView) {
                    problem(stringIn(NSCast<NSDictionary>(list->objectAtIndex(i)), "id"), child->getClass()->name(),
                            "is a subview but not a view");
                    return nullptr;
                }
                // A view may name another view to hold its children. With a null container the
                // child is not added to a view here, yet it can still be connected and woken.
                if (UIView* container = view->nibSubviewContainer()) container->addSubview(childView);
            }
        }
        return object.get();
    }

    // An empty NSString passed as owner counts as no owner, just like nullptr.
    bool hasOwner() const {
        if (!owner_) return false;
        auto* s = NSCast<NSString>(owner_);
        return !(s && s->string().empty());
    }

    // A real owner's own class wins. Without one, a checking run takes the class the file names
    // under "ownerClass", and an ordinary run has none.
    NSClass* ownerClass() const {
        if (hasOwner()) return owner_->getClass();
        return checkOwnerClass_ ? NSClassFromString(stringIn(nib_->contents(), "ownerClass")) : nullptr;
    }

    // The object an id names; `cls` gets its class. False when the owner is
    // named but absent (the connection is skipped silently).
    bool resolve(const std::string& name, const std::string& what, NSObject** object, NSClass** cls, bool* known) {
        *object = nullptr;
        *cls = nullptr;
        *known = false;
        if (name == "owner") {
            *cls = ownerClass();
            *object = hasOwner() ? owner_ : nullptr;
            *known = *cls != nullptr;
            // With no owner but a known class this answers true and leaves the object null, so
            // callers can check names against the class but must test the object before using it.
            return hasOwner() || *cls != nullptr;
        }
        auto it = ids_.find(name);
        if (it == ids_.end()) {
            problem("", "", what + " names \"" + name + "\", which is no object of the file");
            return false;
        }
        *object = it->second;
        *cls = it->second->getClass();
        *known = true;
        return true;
    }

    void connectOutlet(NSObject* entry) {
        auto* d = NSCast<NSDictionary>(entry);
        // An entry that is not a dictionary makes d null and all three strings empty, so the test
        // below reports it too.
        const std::string from = stringIn(d, "from"), property = stringIn(d, "property"), to = stringIn(d, "to");
        if (from.empty() || property.empty() || to.empty()) {
            problem("", "", "an outlet lacks \"from\", \"property\" or \"to\"");
            return;
        }
        NSObject *source, *target;
        NSClass *sourceClass, *targetClass;
        bool sourceKnown, targetKnown;
        if (!resolve(from, "outlet " + property, &source, &sourceClass, &sourceKnown)) return;
        if (!resolve(to, "outlet " + property, &target, &targetClass, &targetKnown)) return;
        // A registered field, else a registered setter ("setView:" for "view").
        const NSClass::FieldSetter* setter = sourceClass->fieldSetter(property);
        // toupper is undefined for negative values other than EOF, hence the cast to unsigned
        // char. property is not empty here, so property[0] is a real character.
        SEL setterSel = NSSelectorFromString("set" + std::string(1, static_cast<char>(std::toupper(
                                                         static_cast<unsigned char>(property[0])))) +
                                             property.substr(1) + ":");
        // The class is asked, not the object, so this also works when the owner is known only by
        // its class.
        if (!setter && !sourceClass->instancesRespondToSelector(setterSel)) {
            problem(from, sourceClass->name(), "outlet \"" + property + "\" is not one its class registers");
            return;
        }
        if (!source || (!target && to == "owner")) return;  // a check without the owner
        // An exception from either way of setting is reported as a target the outlet cannot hold,
        // and the load goes on with the next connection.
        try {
            if (setter) (*setter)(source, target);
            else source->performSelector(setterSel, NSArg(target));
        } catch (const std::exception&) {
            problem(from, sourceClass->name(),
                    "outlet \"" + property + "\" cannot hold \"" + to + "\" (" + targetClass->name() + ")");
        }
    }

    void connectAction(NSObject* entry) {
        auto* d = NSCast<NSDictionary>(entry);
        const std::string from = stringIn(d, "from"), event = stringIn(d, "event"), to = stringIn(d, "to"),
                          selector = stringIn(d, "selector");
        if (from.empty() || event.empty() || to.empty() || selector.empty()) {
            problem("", "", "an action lacks \"from\", \"event\", \"to\" or \"selector\"");
            return;
        }
        NSObject *source, *target;
        NSClass *sourceClass, *targetClass;
        bool sourceKnown, targetKnown;
        if (!resolve(from, "action " + selector, &source, &sourceClass, &sourceKnown)) return;
        auto* control = NSCast<UIControl>(source);
        auto* item = NSCast<UIBarButtonItem>(source);
        if (!control && !item) {
            problem(from, sourceClass->name(), "sends action \"" + selector + "\" but is not a control");
            return;
        }
        // Zero means the event name is unknown. A bar button item has a single action, so
        // touch-up-inside is the only event accepted for it.
        const unsigned events = UIControl::controlEventNamed(event);
        if (!events || (item && events != UIControlEventTouchUpInside)) {
            problem(from, sourceClass->name(), "action \"" + selector + "\" on unknown event \"" + event + "\"");
            return;
        }
        if (!resolve(to, "action " + selector, &target, &targetClass, &targetKnown)) return;
        SEL sel = NSSelectorFromString(selector);
        // Checking the selector now reports a misspelt name at load time, before the event is ever
        // sent.
        if (!targetClass->instancesRespondToSelector(sel)) {
            problem(to, targetClass->name(), "action \"" + selector + "\" is not a selector its class registers");
            return;
        }
        // The target is null only for an absent owner known by class: the names have been checked
        // and there is nothing to connect.
        if (!target) return;
        if (control) {
            control->addTarget(target, sel, events);
        } else {
            // An item's target and action are set, not added, so a later entry for the same item
            // takes the place of an earlier one.
            item->setTarget(target);
            item->setAction(sel);
        }
    }

    UINib* nib_;
    NSBundle* bundle_;
    NSObject* owner_;
    bool checkOwnerClass_;
    Report report_;
    std::unordered_map<std::string, NSObject*> ids_;
    std::vector<Ref<NSObject>> made_;
};
}  // namespace

// The factories share this last step. A null root means parsing failed and logs the parser's
// error; a root of another type gets its own message.
UINib* UINib::fromRoot(NSObject* root, const std::string& name, NSBundle* bundle, const std::string& error) {
    auto* d = NSCast<NSDictionary>(root);
    if (!d) {
        NSLog("UINib: %s: not a layout file: %s", name, root ? "the root is not a dictionary" : error);
        return nullptr;
    }
    return NSMakeAutoreleased<UINib>([&](UINib* nib) {
        nib->root_ = d;
        nib->bundle_ = bundle;
        nib->name_ = name;
        return nib->init();
    });
}

UINib* UINib::nibWithContentsOfFile(const std::string& path) {
    auto& kept = keptNibs();
    // The key is the path as spelled by the caller, so two spellings of one file are parsed and
    // kept separately.
    if (auto it = kept.find(path); it != kept.end()) return it->second.get();
    std::string error;
    NSObject* root = NSPropertyListSerialization::propertyListWithContentsOfFile(path, &error);
    UINib* nib = fromRoot(root, path, nullptr, error);
    // Only a successful parse is kept, so a failed path is read again on the next call. The bundle
    // is the file's folder: "a/b/x.nib" gives "a/b", and a bare "x.nib" gives ".".
    if (nib) {
        const std::string folder = NSStr::stringByDeletingLastPathComponent(path);
        nib->bundle_ = NSBundle::bundleWithPath(folder.empty() ? "." : folder);
        kept[path] = nib;
    }
    return nib;
}

// A null bundle means the main one; if that is missing too, the path stays empty and the lookup
// fails with a log line.
UINib* UINib::nibWithNibName(const std::string& name, NSBundle* bundle) {
    if (!bundle) bundle = NSBundle::mainBundle();
    const std::string path = bundle ? bundle->pathForResource(name, "nib") : std::string();
    if (path.empty()) {
        NSLog("UINib: no layout file %s.nib", name);
        return nullptr;
    }
    return nibWithContentsOfFile(path);
}

// Nibs from memory are not kept: each call parses the bytes again, and name serves for messages.
UINib* UINib::nibWithData(const void* bytes, size_t length, const std::string& name, NSBundle* bundle) {
    std::string error;
    NSObject* root = NSPropertyListSerialization::propertyListWithData(bytes, length, &error);
    return fromRoot(root, name, bundle, error);
}

// Drops only the map's references; a nib still held elsewhere lives on, and the next load by path
// reads the file again.
void UINib::forgetKeptNibs() { keptNibs().clear(); }

NSArray* UINib::instantiateWithOwner(NSObject* owner, NSDictionary*) {
    // Initialisers and awakeFromNib run other code during the load. If that calls forgetKeptNibs,
    // this reference keeps the nib and its root alive until run() returns.
    Ref<UINib> keep(this);
    NibLoad load(this, bundle_.get(), owner, false, [](const std::string& line) { NSLog("%s", line); });
    return load.run();
}

// A check really builds, connects and wakes the objects, then lets them go, so their initialisers
// have their usual effects. Building stops at the first refused object, so later faults show only
// once it is mended; connection problems are gathered together.
std::vector<std::string> UINib::problems() {
    Ref<UINib> keep(this);
    std::vector<std::string> found;
    NibLoad load(this, bundle_.get(), nullptr, true, [&](const std::string& line) { found.push_back(line); });
    load.run();
    return found;
}
