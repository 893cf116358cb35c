#pragma once
// Makes every dashboard screen, table cell and reusable view from a short
// name ("Leaderboard", "HighScore", ...): first from a layout file (the
// large-screen or landscape variant, then the plain one), else from the
// registered class "<prefix><name>Controller" / "<prefix><name>Cell".
// The names are the contract between screens, the tab description file, the
// web bridge and server data, so they are untrusted: a name holding "/" or
// ".." never reaches the file system, and parameters reach a screen only
// through setters its class registers.
//
// The names the loader builds (N name, S suffix, P prefix; the client sets
// S = "Of" and P = "OF" at start-up):
//   controller  nib N"ControllerIPad"S (large screen) or N"ControllerLandscape"S
//               (landscape); nib N"Controller"S; class P N"Controller"
//   cell        nib N"IPadCell"S or N"LandscapeCell"S; nib N"Cell"S; class P N"Cell"
//   view        nib N"IPad"S (large screen); nib N"Landscape"S (landscape); nib N S
// The override pair is tried first for controllers and cells only when both
// halves are set; for views the override suffix alone is enough.
//
// The class-wide settings are plain globals: main thread only. An empty
// string means "not set".
#include <string>
#include <vector>

#include "Foundation/NSObject.h"

class NSBundle;
class NSDictionary;
class UITableViewCell;
class UIView;
class UIViewController;

class OFControllerLoaderObjC : public NSObject {
    NS_CLASS(OFControllerLoaderObjC, NSObject)

    // Cells loaded on a large screen are at least this high.
    static constexpr float kLargeScreenMinimumCellHeight = 60;

    // A new loader (autoreleased); loaders hold no state of their own.
    static OFControllerLoaderObjC* loader();

    // --- class-wide settings ------------------------------------------------
    static void setAssetFileSuffix(const std::string& suffix);
    static void setClassNamePrefix(const std::string& prefix);
    static void setOverrideAssetFileSuffix(const std::string& suffix);
    static void setOverrideClassNamePrefix(const std::string& prefix);
    static std::string assetFileSuffix();
    static std::string classNamePrefix();
    static std::string overrideAssetFileSuffix();
    static std::string overrideClassNamePrefix();
    // Further bundles searched for layout files after the client's own and
    // the main bundle, in the order registered; a bundle is kept once.
    static void registerResourceBundle(NSBundle* bundle);
    static std::vector<NSBundle*> registeredResourceBundles();
    // Forgets the registered bundles (tests).
    static void resetRegisteredResourceBundles();

    // --- loading --------------------------------------------------------------
    // The controller of that name (autoreleased), or nullptr.
    UIViewController* load(const std::string& name, NSObject* owner = nullptr);
    // The same, then the parameters: the whole dictionary to customLoader:
    // when the controller has one, else each key through its "set<Key>:"
    // setter. A key without setter is always logged; a value of the wrong
    // type for its setter is logged and skipped.
    UIViewController* load(const std::string& name, NSDictionary* params, NSObject* owner);
    // A cell whose reuse identifier is the name (autoreleased), or nullptr.
    UITableViewCell* loadCell(const std::string& name, NSObject* owner = nullptr);
    UIView* loadView(const std::string& name, NSObject* owner = nullptr);

    // The registered class "%@%@Controller" / "%@%@View", override prefix
    // first; nullptr when neither exists.
    NSClass* controllerClass(const std::string& name) const;
    NSClass* viewClass(const std::string& name) const;

    // Pushes the named screen on the open dashboard, or opens the dashboard
    // on "MyRivor" with it; a name that loads nothing opens the plain dashboard.
    void loadAndLaunch(const std::string& name, NSDictionary* params);

private:
    void applyParams(UIViewController* controller, NSDictionary* params);
};
