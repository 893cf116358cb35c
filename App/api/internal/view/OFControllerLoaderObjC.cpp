/*
 * Turns a short screen name into a live controller, cell or view by building candidate names from
 * it and trying them in order. Layout files are looked up through loadNibObjectOfClass, which
 * walks the client's, the main and the registered bundles; controllers and cells fall back to a
 * class found by name, views do not. The public load methods run the search with the override
 * settings first and then with the normal ones. Those settings and the bundle list are
 * process-wide, so they have to be in place before the first load that depends on them.
 */
#include "OFControllerLoaderObjC.h"

#include <cctype>

#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSException.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "Foundation/Ref.h"
#include "OFLogging.h"
#include "UIKit/NSBundle+UINibLoading.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIView.h"
#include "UIKit/UIViewController.h"
#include "VuzoVedev.h"

NS_IMPLEMENT_CLASS(OFControllerLoaderObjC, NSObject)

namespace {

// The override pair is tried ahead of the normal pair, which stays the fallback whenever the
// override finds nothing.
std::string g_suffix, g_prefix, g_overrideSuffix, g_overridePrefix;
std::vector<Ref<NSBundle>>& registeredBundles() {
    // Allocated once and never destroyed, so no bundle is released during static destruction at
    // exit.
    static auto* bundles = new std::vector<Ref<NSBundle>>();
    return *bundles;
}

bool diagnostics() { return OFLogging::shouldLog(kOFLogRankDiagnostic); }

// Names come from data; one that could step outside a bundle's folder is no
// resource name at all.
bool isPlainResourceName(const std::string& name) {
    // An embedded null character is refused as well, because a path handled as a C string would
    // end there and name another file.
    return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The first top-level object of the layout file that is a kind of `wanted`,
// from the client's bundle, the main bundle, then the registered ones.
NSObject* loadNibObjectOfClass(const std::string& nibName, NSObject* owner, const NSClass* wanted) {
    if (!isPlainResourceName(nibName)) return nullptr;
    // The order of this list is the search order. Entries may be null, which the loop below skips.
    std::vector<NSBundle*> places{VuzoVedev::getResourceBundle(), NSBundle::mainBundle()};
    for (const Ref<NSBundle>& b : registeredBundles()) places.push_back(b.get());
    NSBundle* found = nullptr;
    for (NSBundle* bundle : places) {
        // Only the first bundle that has the file is used. If its layout holds no object of the
        // wanted class the result is nullptr, and later bundles with a file of the same name are
        // not tried.
        if (bundle && !bundle->pathForResource(nibName, "nib").empty()) {
            found = bundle;
            break;
        }
    }
    if (!found) return nullptr;
    NSArray* objects = NSBundleLoadNibNamed(found, nibName, owner, nullptr);
    if (!objects) return nullptr;
    for (NSObject* object : *objects)
        if (object && object->isKindOfClass(wanted)) return object;
    return nullptr;
}

// Reads an initialiser's answer as success or failure: a bool counts as itself, an object as
// success unless it is null, and no answer at all as success. Any other kind of value counts as
// failure.
bool answeredYes(const NSArg& answer) {
    if (auto* b = std::get_if<bool>(&answer)) return *b;
    if (auto* o = std::get_if<NSObject*>(&answer)) return *o != nullptr;
    return std::holds_alternative<std::monostate>(answer);  // an initialiser without answer
}

// The instance may be of any registered class; the caller checks the type with its dynamic_cast.
NSObject* createByClassName(const std::string& className) {
    NSClass* cls = NSClassFromString(className);
    return cls ? cls->createInstance() : nullptr;
}

UIView* loadViewNamed(const std::string& name, NSObject* owner, const std::string& suffix) {
    const NSClass* wanted = UIView::staticClass();
    NSObject* found = nullptr;
    // Unlike controllers and cells, a view on a large screen in landscape can try both variants.
    // For "Banner" with suffix "Of" that gives "BannerIPadOf", "BannerLandscapeOf", then
    // "BannerOf".
    if (VuzoVedev::isLargeScreen()) found = loadNibObjectOfClass(name + "IPad" + suffix, owner, wanted);
    if (!found && VuzoVedev::isInLandscapeMode()) found = loadNibObjectOfClass(name + "Landscape" + suffix, owner, wanted);
    if (!found) found = loadNibObjectOfClass(name + suffix, owner, wanted);
    // The cast holds because loadNibObjectOfClass returns only objects that are a kind of UIView.
    return static_cast<UIView*>(found);
}

// Tries one variant layout, the plain layout, then the class. With "Leaderboard", "Of" and "OF" on
// a large screen: "LeaderboardControllerIPadOf", "LeaderboardControllerOf", then class
// "OFLeaderboardController". The screen size is asked first, so a large screen in landscape never
// looks for the landscape layout.
UIViewController* loadControllerNamed(const std::string& name, NSObject* owner, const std::string& suffix,
                                      const std::string& prefix) {
    const NSClass* wanted = UIViewController::staticClass();
    std::string candidate;
    if (VuzoVedev::isLargeScreen())
        candidate = name + "ControllerIPad" + suffix;
    else if (VuzoVedev::isInLandscapeMode())
        candidate = name + "ControllerLandscape" + suffix;
    NSObject* found = candidate.empty() ? nullptr : loadNibObjectOfClass(candidate, owner, wanted);
    if (!found) found = loadNibObjectOfClass(name + "Controller" + suffix, owner, wanted);
    if (found) {
        // A view that came with the controller from its layout file was never
        // loaded by the controller: set it up as it would one it loads itself.
        auto* controller = dynamic_cast<UIViewController*>(found);
        if (controller && controller->isViewLoaded()) controller->viewDidLoad();
        return controller;
    }
    // The suffix plays no part in class names, nor the prefix in layout names. A class that is no
    // UIViewController ends as nullptr through the cast.
    found = createByClassName(prefix + name + "Controller");
    return dynamic_cast<UIViewController*>(found);
}

// Finds the cell the way loadControllerNamed finds a controller, but initialises a class-made cell
// itself and accepts a cell from either source only under the right reuse identifier.
UITableViewCell* loadCellNamed(const std::string& name, NSObject* owner, const std::string& suffix,
                               const std::string& prefix) {
    const NSClass* wanted = UITableViewCell::staticClass();
    std::string candidate;
    if (VuzoVedev::isLargeScreen())
        candidate = name + "IPadCell" + suffix;
    else if (VuzoVedev::isInLandscapeMode())
        candidate = name + "LandscapeCell" + suffix;
    NSObject* found = candidate.empty() ? nullptr : loadNibObjectOfClass(candidate, owner, wanted);
    if (!found) found = loadNibObjectOfClass(name + "Cell" + suffix, owner, wanted);
    if (!found) {
        NSClass* cls = NSClassFromString(prefix + name + "Cell");
        // Checked before anything is allocated, since the static_cast to UITableViewCell below
        // relies on it.
        if (!cls || !cls->isSubclassOf(wanted)) return nullptr;
        // The Ref takes over the reference from alloc, so the early returns below release a cell
        // that failed to initialise.
        Ref<NSObject> cell = Ref<NSObject>::adopt(cls->alloc());
        if (!cell) return nullptr;
        // The dashboard's cells take their name through the cell base's
        // initialiser; a plain cell class gets it as its reuse identifier.
        static const SEL initCellHelper = sel("initOFTableCellHelper:");
        bool ok;
        if (cell->respondsToSelector(initCellHelper))
            ok = answeredYes(cell->performSelector(initCellHelper, NSArg(name)));
        else
            ok = static_cast<UITableViewCell*>(cell.get())->initWithStyle(UITableViewCellStyleDefault, name);
        if (!ok) return nullptr;
        static const SEL setOwner = sel("setOwner:");
        // A cell from a layout file had the owner passed to the nib load; one made from its class
        // gets it here, if it has such a setter.
        if (cell->respondsToSelector(setOwner)) cell->performSelector(setOwner, NSArg(owner));
        // The Ref drops its reference at the end of this block. The extra retain, balanced by the
        // autorelease, keeps the cell alive for the caller.
        found = NSAutorelease(NSRetain(cell.get()));
    }
    auto* cell = dynamic_cast<UITableViewCell*>(found);
    if (!cell) return nullptr;
    // Table views find reusable cells by this identifier, so a cell that carries another one is
    // refused, whether or not the mismatch is logged.
    if (cell->reuseIdentifier() != name) {
        if (diagnostics())
            NSLog("Table cell '%@' has an incorrect reuse identifier. Expected '%@' but was '%@'", name, name,
                  cell->reuseIdentifier());
        return nullptr;
    }
    return cell;
}

// A parameter as the setter's argument: strings and numbers as values, other
// objects as they are.
NSArg controllerArgumentFor(NSObject* value) {
    if (auto* s = NSCast<NSString>(value)) return NSArg(s->string());
    if (auto* n = NSCast<NSNumber>(value)) {
        // Booleans are NSNumbers too, so they are picked out before the real and integer cases;
        // otherwise a bool setter would be handed a number.
        if (n->isBoolean()) return NSArg(n->boolValue());
        if (n->isReal()) return NSArg(n->doubleValue());
        return NSArg(static_cast<int64_t>(n->longLongValue()));
    }
    return NSArg(value);
}

}  // namespace

// --- class-wide settings -------------------------------------------------------------------

void OFControllerLoaderObjC::setAssetFileSuffix(const std::string& s) { g_suffix = s; }
void OFControllerLoaderObjC::setClassNamePrefix(const std::string& p) { g_prefix = p; }
void OFControllerLoaderObjC::setOverrideAssetFileSuffix(const std::string& s) { g_overrideSuffix = s; }
void OFControllerLoaderObjC::setOverrideClassNamePrefix(const std::string& p) { g_overridePrefix = p; }
std::string OFControllerLoaderObjC::assetFileSuffix() { return g_suffix; }
std::string OFControllerLoaderObjC::classNamePrefix() { return g_prefix; }
std::string OFControllerLoaderObjC::overrideAssetFileSuffix() { return g_overrideSuffix; }
std::string OFControllerLoaderObjC::overrideClassNamePrefix() { return g_overridePrefix; }

void OFControllerLoaderObjC::registerResourceBundle(NSBundle* bundle) {
    if (!bundle) return;
    auto& bundles = registeredBundles();
    if (bundles.empty()) bundles.reserve(10);
    // A bundle registered twice keeps its first place in the search order.
    for (const Ref<NSBundle>& b : bundles)
        if (b.get() == bundle) return;
    bundles.emplace_back(bundle);
}

// The pointers are borrowed: the loader's list holds the references, not the returned vector.
std::vector<NSBundle*> OFControllerLoaderObjC::registeredResourceBundles() {
    std::vector<NSBundle*> out;
    for (const Ref<NSBundle>& b : registeredBundles()) out.push_back(b.get());
    return out;
}

void OFControllerLoaderObjC::resetRegisteredResourceBundles() { registeredBundles().clear(); }

// --- loading -----------------------------------------------------------------------------------

OFControllerLoaderObjC* OFControllerLoaderObjC::loader() { return NSCreate<OFControllerLoaderObjC>(); }

// The override pass runs through to its class fallback before the normal pass starts, so an
// override class wins over a normal layout file. Without both override halves the first pass is
// left out.
UIViewController* OFControllerLoaderObjC::load(const std::string& name, NSObject* owner) {
    UIViewController* controller = nullptr;
    if (!g_overridePrefix.empty() && !g_overrideSuffix.empty())
        controller = loadControllerNamed(name, owner, g_overrideSuffix, g_overridePrefix);
    if (!controller) controller = loadControllerNamed(name, owner, g_suffix, g_prefix);
    if (!controller && diagnostics()) NSLog("Failed trying to load controller %@", name);
    return controller;
}

UIViewController* OFControllerLoaderObjC::load(const std::string& name, NSDictionary* params, NSObject* owner) {
    UIViewController* controller = load(name, owner);
    if (!controller) return nullptr;
    static const SEL customLoader = sel("customLoader:");
    // A controller with customLoader: takes over all parameter handling. It is called even when
    // params is null, and no setter is tried afterwards.
    if (controller->respondsToSelector(customLoader)) {
        controller->performSelector(customLoader, NSArg(static_cast<NSObject*>(params)));
        return controller;
    }
    applyParams(controller, params);
    return controller;
}

// Turns each key into a setter selector and calls it if the controller responds: "userId" becomes
// "setUserId:". A key that fails is logged and the rest still go on.
void OFControllerLoaderObjC::applyParams(UIViewController* controller, NSDictionary* params) {
    if (!params) return;
    for (const std::string& key : params->allKeys()) {
        NSObject* value = params->objectForKey(key);
        // An empty key has no first letter to raise, so it cannot name a setter.
        if (key.empty()) {
            NSLog("ControllerLoader received unknown key %@ = %@", key, value);
            continue;
        }
        std::string setterName = "set";
        // The cast to unsigned char is needed because toupper is undefined for negative char
        // values, which non-ASCII keys can hold.
        setterName += static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
        setterName += key.substr(1);
        setterName += ":";
        const SEL setter = NSSelectorFromString(setterName);
        if (!controller->respondsToSelector(setter)) {
            NSLog("ControllerLoader received unknown key %@ = %@", key, value);
            continue;
        }
        // The plain value is tried first. NSInvalidArgumentException is taken to mean that the
        // setter wants another type; any other exception leaves the loop, with the remaining keys
        // not applied.
        try {
            controller->performSelector(setter, controllerArgumentFor(value));
        } catch (const NSException& e) {
            if (e.name() != NSInvalidArgumentException) throw;
            // A setter that takes an object gets the object itself.
            bool applied = false;
            // Only strings and numbers were unwrapped by controllerArgumentFor. Any other object
            // was already passed as it is, so a second try would be the same call.
            if (NSCast<NSString>(value) || NSCast<NSNumber>(value)) {
                try {
                    controller->performSelector(setter, NSArg(value));
                    applied = true;
                } catch (const NSException& again) {
                    if (again.name() != NSInvalidArgumentException) throw;
                }
            }
            if (!applied)
                NSLog("ControllerLoader skipped key %@: the value %@ does not suit %@", key, value, setterName);
        }
    }
}

UITableViewCell* OFControllerLoaderObjC::loadCell(const std::string& name, NSObject* owner) {
    UITableViewCell* cell = nullptr;
    if (!g_overridePrefix.empty() && !g_overrideSuffix.empty())
        cell = loadCellNamed(name, owner, g_overrideSuffix, g_overridePrefix);
    if (!cell) cell = loadCellNamed(name, owner, g_suffix, g_prefix);
    if (!cell) {
        if (diagnostics()) NSLog("Failed trying to load table cell %@", name);
        return nullptr;
    }
    // The height is raised but never reduced: 44 becomes 60, while 80 stays.
    if (VuzoVedev::isLargeScreen()) {
        CGRect frame = cell->frame();
        if (frame.size.height < kLargeScreenMinimumCellHeight) {
            frame.size.height = kLargeScreenMinimumCellHeight;
            cell->setFrame(frame);
        }
    }
    return cell;
}

UIView* OFControllerLoaderObjC::loadView(const std::string& name, NSObject* owner) {
    UIView* view = nullptr;
    // Views have no class fallback, so the prefix does not matter here and the override suffix
    // alone starts the first pass.
    if (!g_overrideSuffix.empty()) view = loadViewNamed(name, owner, g_overrideSuffix);
    if (!view) view = loadViewNamed(name, owner, g_suffix);
    if (!view && diagnostics()) NSLog("Failed trying to load view %@", name);
    return view;
}

NSClass* OFControllerLoaderObjC::controllerClass(const std::string& name) const {
    NSClass* cls = nullptr;
    // The override prefix is enough here, while load also wants the override suffix. Layout files
    // are not consulted, so a screen that exists only as a layout gives nullptr.
    if (!g_overridePrefix.empty()) cls = NSClassFromString(g_overridePrefix + name + "Controller");
    if (!cls) cls = NSClassFromString(g_prefix + name + "Controller");
    return cls;
}

NSClass* OFControllerLoaderObjC::viewClass(const std::string& name) const {
    NSClass* cls = nullptr;
    if (!g_overridePrefix.empty()) cls = NSClassFromString(g_overridePrefix + name + "View");
    if (!cls) cls = NSClassFromString(g_prefix + name + "View");
    return cls;
}

void OFControllerLoaderObjC::loadAndLaunch(const std::string& name, NSDictionary* params) {
    // The screen is loaded without an owner and gets its parameters before it is pushed or handed
    // to the new dashboard.
    UIViewController* controller = loader()->load(name, params, nullptr);
    if (controller) {
        if (VuzoVedev::isDashboardHubOpen()) {
            if (UINavigationController* nav = VuzoVedev::getActiveNavigationController())
                nav->pushViewController(controller, true);
        } else {
            VuzoVedev::launchDashboardWithDelegate(nullptr, "MyRivor", NSArray::arrayWithObject(controller));
        }
        return;
    }
    if (diagnostics()) NSLog("No page called \"%@\"", name);
    VuzoVedev::launchDashboard();
}
