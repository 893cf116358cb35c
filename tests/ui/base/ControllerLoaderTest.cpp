// The controller loader: which layout file or class each name turns into on
// each screen class, parameters by setter or custom loader, the cell checks,
// the launch road, and names from data that try to reach outside the bundles.
// Layout files are written into a scratch bundle registered with the loader.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "GL/GLDisplay.h"
#include "OFClientCallRecord.h"
#include "OFControllerLoaderObjC.h"
#include "OFLogging.h"
#include "TestPaths.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINib.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIViewController.h"
#include "VuzoVedev.h"

// --- classes the loader makes by name -----------------------------------------------------

class OFLoaderProbeController : public UIViewController {
    NS_CLASS(OFLoaderProbeController, UIViewController)
    bool init() override {
        // Proves later that an object made from its class went through init(), and not just
        // through allocation.
        initialised = true;
        return UIViewController::init();
    }
    void setCaption(const std::string& s) { caption = s; }
    void setLevel(int v) { level = v; }
    // The odd name follows from the key "high_score": the first letter is raised and the rest,
    // underscore included, stays.
    void setHigh_score(double v) { highScore = v; }
    bool initialised = false;
    std::string caption;
    int level = 0;
    double highScore = 0;
};
// The loader finds setters by these registered names. The field initialised has no entry, so a
// parameter of that name counts as unknown.
NS_IMPLEMENT_CLASS(OFLoaderProbeController, UIViewController,
    cls.method("setCaption:", &OFLoaderProbeController::setCaption);
    cls.method("setLevel:", &OFLoaderProbeController::setLevel);
    cls.method("setHigh_score:", &OFLoaderProbeController::setHigh_score);
)

class OFLoaderCustomController : public UIViewController {
    NS_CLASS(OFLoaderCustomController, UIViewController)
    void customLoader(NSDictionary* params) { received = params; }
    // Registered like any other setter, so that the test can show it is passed over when a custom
    // loader exists.
    void setCaption(const std::string& s) { caption = s; }
    // Holds a reference, so the dictionary is still there when the test compares it with the one
    // it passed.
    Ref<NSDictionary> received;
    std::string caption;
};
NS_IMPLEMENT_CLASS(OFLoaderCustomController, UIViewController,
    cls.method("customLoader:", &OFLoaderCustomController::customLoader);
    cls.method("setCaption:", &OFLoaderCustomController::setCaption);
)

// Only reachable through the override prefix.
class XXLoaderProbeController : public UIViewController {
    NS_CLASS(XXLoaderProbeController, UIViewController)
};
NS_IMPLEMENT_CLASS(XXLoaderProbeController, UIViewController)

class OFLoaderProbeCell : public UITableViewCell {
    NS_CLASS(OFLoaderProbeCell, UITableViewCell)
    void setOwner(NSObject* o) { owner = o; }
    // A plain pointer with no hold on the owner; the test just compares it with the object it
    // passed.
    NSObject* owner = nullptr;
};
NS_IMPLEMENT_CLASS(OFLoaderProbeCell, UITableViewCell,
    cls.method("setOwner:", &OFLoaderProbeCell::setOwner);
)

// A cell of the dashboard's kind: the name arrives through the cell base's initialiser.
class OFLoaderTallCell : public UITableViewCell {
    NS_CLASS(OFLoaderTallCell, UITableViewCell)
    bool initOFTableCellHelper(const std::string& name) {
        // 70 points is above the 60 that large screens ask for, so this cell shows that the loader
        // raises low cells without shrinking tall ones.
        return initWithFrame(CGRectMake(0, 0, 320, 70), name);
    }
};
NS_IMPLEMENT_CLASS(OFLoaderTallCell, UITableViewCell,
    cls.method("initOFTableCellHelper:", &OFLoaderTallCell::initOFTableCellHelper);
)

// Counts how often its view was set up.
class OFLoaderViewProbeController : public UIViewController {
    NS_CLASS(OFLoaderViewProbeController, UIViewController)
    void viewDidLoad() override {
        UIViewController::viewDidLoad();
        ++viewDidLoadCount;
    }
    // Tells one set-up from two, and shows whether it had already run before the view was first
    // asked for.
    int viewDidLoadCount = 0;
};
NS_IMPLEMENT_CLASS(OFLoaderViewProbeController, UIViewController)

class OFLoaderProbeView : public UIView {
    // viewClass() finds this class by name, yet loadView() answers null when no layout file fits.
    // Views do not fall back on their class as controllers and cells do.
    NS_CLASS(OFLoaderProbeView, UIView)
};
NS_IMPLEMENT_CLASS(OFLoaderProbeView, UIView)

namespace {

// One top-level object: class, a frame, and either a title (controllers) or
// a tag; cells carry a reuse identifier.
std::string nibText(const std::string& cls, const std::string& marker, const std::string& reuseIdentifier = "") {
    // The class name decides the property: with "Controller" in it the marker becomes a string
    // title, otherwise an integer tag. For views and cells the marker must therefore be a number,
    // such as "9".
    const bool controller = cls.find("Controller") != std::string::npos;
    std::string props = controller ? "<key>title</key><string>" + marker + "</string>"
                                   : "<key>tag</key><integer>" + marker + "</integer>";
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>objects</key><array><dict>"
                    "<key>class</key><string>" + cls + "</string><key>id</key><string>o</string>";
    // Controllers have no frame of their own, so this goes to views and cells alone.
    if (!controller) s += "<key>frame</key><string>{{0,0},{320,44}}</string>";
    if (!reuseIdentifier.empty()) s += "<key>reuseIdentifier</key><string>" + reuseIdentifier + "</string>";
    s += "<key>properties</key><dict>" + props + "</dict></dict></array></dict></plist>\n";
    return s;
}

// Starts each test as a portrait phone with an empty bundle of its own and no override names. The
// loader, the device profile and the logging level are static state shared by the whole test
// program, so SetUp saves what it changes and TearDown puts it back.
class ControllerLoader : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before anything is changed: gtest runs TearDown even when an assertion stops SetUp
        // halfway, and the values restored there must already be the real ones.
        savedProfile_ = UIDevice::profile().name;
        savedOrientation_ = VuzoVedev::getDashboardOrientation();
        savedLevel_ = OFLogging::loggingLevel();
        savedSuffix_ = OFControllerLoaderObjC::assetFileSuffix();
        savedPrefix_ = OFControllerLoaderObjC::classNamePrefix();
        GLDisplay::shared().close();  // a profile is chosen before the display opens
        ASSERT_TRUE(UIDevice::selectProfile("iphone"));
        VuzoVedev::setDashboardOrientation(1);
        // Set outright because the tests spell out full names: "LoaderProbe" becomes the file
        // LoaderProbeControllerOf and the class OFLoaderProbeController.
        OFControllerLoaderObjC::setAssetFileSuffix("Of");
        OFControllerLoaderObjC::setClassNamePrefix("OF");
        OFControllerLoaderObjC::setOverrideAssetFileSuffix("");
        OFControllerLoaderObjC::setOverrideClassNamePrefix("");
        // writeNib() needs the folder to be there, since opening an ofstream does not create
        // directories.
        std::filesystem::create_directories(bundleDir());
        OFControllerLoaderObjC::registerResourceBundle(NSBundle::bundleWithPath(bundleDir()));
        OFClientCallRecord::clear();
    }
    void TearDown() override {
        // Registration outlives the fixture, while the bundle's folder belongs to this test, so
        // later tests must not search it.
        OFControllerLoaderObjC::resetRegisteredResourceBundles();
        OFControllerLoaderObjC::setAssetFileSuffix(savedSuffix_);
        OFControllerLoaderObjC::setClassNamePrefix(savedPrefix_);
        OFControllerLoaderObjC::setOverrideAssetFileSuffix("");
        OFControllerLoaderObjC::setOverrideClassNamePrefix("");
        VuzoVedev::setDashboardHubOpen(false);
        // The launch test leaves an autoreleased navigation controller here, which goes away with
        // the pool once TearDown is over; the static pointer must not outlast it.
        VuzoVedev::setActiveNavigationController(nullptr);
        VuzoVedev::setDashboardOrientation(savedOrientation_);
        UIDevice::selectProfile(savedProfile_);
        OFLogging::setLoggingLevel(savedLevel_);
        OFClientCallRecord::clear();
        // Layouts are kept by UINib after loading, so without this a later test could get one
        // whose file is gone.
        UINib::forgetKeptNibs();
    }
    std::string bundleDir() const { return scratch_.path() + "/Extra.bundle"; }
    // An empty dir stands for the registered bundle; another folder puts the file where the loader
    // is not meant to find it.
    void writeNib(const std::string& name, const std::string& text, const std::string& dir = "") {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a load reads it.
        std::ofstream(std::filesystem::path(dir.empty() ? bundleDir() : dir) / (name + ".nib")) << text;
    }

    ScratchDir scratch_;
    // Declared after the scratch folder and so destroyed before it: autoreleased objects go while
    // the folder is still there.
    NSAutoreleasePool pool_;
    std::string savedProfile_;
    int savedOrientation_ = 1;
    int savedLevel_ = 0;
    std::string savedSuffix_, savedPrefix_;
};

// --- the naming table ------------------------------------------------------------------------

struct ControllerCase {
    const char* what;
    const char* profile;
    // 1 is portrait; 3 and 4 both count as landscape in the cases below.
    int orientation;
    std::vector<std::string> nibs;  // layout files present, each titled with its own name
    const char* expectTitle;        // "" when the class must be made
};

// Each layout is titled with its own file name, so the title of the loaded controller tells which
// file won. On a landscape phone LoaderProbeControllerLandscapeOf beats LoaderProbeControllerOf;
// on a large screen the IPad file comes first and the plain one next. The class is the last
// choice.
TEST_F(ControllerLoader, ControllerNamesTriedInOrderOnEachScreenClass) {
    const ControllerCase cases[] = {
        {"phone portrait: the plain layout", "iphone", 1,
         {"LoaderProbeControllerOf", "LoaderProbeControllerLandscapeOf", "LoaderProbeControllerIPadOf"},
         "LoaderProbeControllerOf"},
        {"phone landscape: the landscape layout first", "iphone", 3,
         {"LoaderProbeControllerOf", "LoaderProbeControllerLandscapeOf", "LoaderProbeControllerIPadOf"},
         "LoaderProbeControllerLandscapeOf"},
        {"phone orientation 4 is landscape too", "iphone", 4,
         {"LoaderProbeControllerOf", "LoaderProbeControllerLandscapeOf"}, "LoaderProbeControllerLandscapeOf"},
        {"large screen: the IPad layout first", "ipad", 1,
         {"LoaderProbeControllerOf", "LoaderProbeControllerLandscapeOf", "LoaderProbeControllerIPadOf"},
         "LoaderProbeControllerIPadOf"},
        {"large screen never tries the landscape layout", "ipad", 3,
         {"LoaderProbeControllerOf", "LoaderProbeControllerLandscapeOf"}, "LoaderProbeControllerOf"},
        {"no layout at all: the class", "iphone", 3, {}, ""},
    };
    for (const ControllerCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied and made again at the same path, so the registration from SetUp still points at
        // it.
        std::filesystem::remove_all(bundleDir());
        std::filesystem::create_directories(bundleDir());
        // Deleting the files is not enough: a layout kept from the case before could still answer
        // for a name that this case leaves out.
        UINib::forgetKeptNibs();
        // All layouts hold a plain UIViewController, so the class name alone tells a controller
        // made from a layout from one made from its class.
        for (const std::string& nib : c.nibs) writeNib(nib, nibText("UIViewController", nib));
        ASSERT_TRUE(UIDevice::selectProfile(c.profile));
        VuzoVedev::setDashboardOrientation(c.orientation);
        UIViewController* controller = OFControllerLoaderObjC::loader()->load("LoaderProbe");
        ASSERT_NE(controller, nullptr);
        if (*c.expectTitle) {
            EXPECT_EQ(controller->title(), c.expectTitle);
            EXPECT_EQ(controller->className(), "UIViewController");
        } else {
            auto* probe = dynamic_cast<OFLoaderProbeController*>(controller);
            ASSERT_NE(probe, nullptr) << controller->className();
            // Making the object from its class must include init(); a layout plays no part in this
            // case.
            EXPECT_TRUE(probe->initialised);
        }
    }
}

// The screen word sits in a different place for each kind: LoaderProbeLandscapeCellOf for a cell,
// LoaderProbeLandscapeOf for a view, but LoaderProbeControllerLandscapeOf for a controller. The
// fallbacks differ too: on a large screen without its own layout a cell takes the plain file,
// while a view takes the landscape one.
TEST_F(ControllerLoader, CellAndViewNamesTriedInOrder) {
    struct Case {
        const char* what;
        const char* profile;
        int orientation;
        // Chooses between loadCell() and loadView(), and also the class written into the layouts.
        bool cell;
        // The tag marks the file: 1 is the plain layout, 2 the landscape one and 3 the large
        // screen's.
        std::vector<std::pair<std::string, int>> nibs;  // name, tag
        int expectTag;                                   // -1: the class
    };
    const Case cases[] = {
        {"cell, phone", "iphone", 1, true, {{"LoaderProbeCellOf", 1}, {"LoaderProbeLandscapeCellOf", 2}}, 1},
        {"cell, landscape", "iphone", 3, true, {{"LoaderProbeCellOf", 1}, {"LoaderProbeLandscapeCellOf", 2}}, 2},
        {"cell, large screen", "ipad", 1, true, {{"LoaderProbeCellOf", 1}, {"LoaderProbeIPadCellOf", 3}}, 3},
        {"cell, large screen without its layout", "ipad", 1, true, {{"LoaderProbeCellOf", 1}, {"LoaderProbeLandscapeCellOf", 2}}, 1},
        {"cell, the class", "iphone", 1, true, {}, -1},
        {"view, phone", "iphone", 1, false, {{"LoaderProbeOf", 1}, {"LoaderProbeLandscapeOf", 2}}, 1},
        {"view, landscape", "iphone", 4, false, {{"LoaderProbeOf", 1}, {"LoaderProbeLandscapeOf", 2}}, 2},
        {"view, large screen", "ipad", 1, false, {{"LoaderProbeOf", 1}, {"LoaderProbeLandscapeOf", 2}, {"LoaderProbeIPadOf", 3}}, 3},
        // A large screen is in landscape as well, so the landscape layout is its second choice.
        {"view, large screen falls to landscape", "ipad", 1, false, {{"LoaderProbeOf", 1}, {"LoaderProbeLandscapeOf", 2}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(bundleDir());
        std::filesystem::create_directories(bundleDir());
        UINib::forgetKeptNibs();
        // A cell's layout must carry the requested name as its reuse identifier, or the loader
        // refuses it; a view needs none.
        for (const auto& [nib, tag] : c.nibs)
            writeNib(nib, nibText(c.cell ? "UITableViewCell" : "UIView", std::to_string(tag), c.cell ? "LoaderProbe" : ""));
        ASSERT_TRUE(UIDevice::selectProfile(c.profile));
        VuzoVedev::setDashboardOrientation(c.orientation);
        OFControllerLoaderObjC* loader = OFControllerLoaderObjC::loader();
        UIView* v = c.cell ? static_cast<UIView*>(loader->loadCell("LoaderProbe")) : loader->loadView("LoaderProbe");
        if (c.expectTag < 0) {
            ASSERT_NE(v, nullptr);
            // Reached by a cell case alone, as views have no class to fall back on.
            EXPECT_EQ(v->className(), "OFLoaderProbeCell");
        } else {
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->tag(), c.expectTag);
        }
    }
}

TEST_F(ControllerLoader, OverridePairFirstOnlyWhenBothAreSet) {
    // The bundle holds nothing but layouts with the override suffix, so a controller made from its
    // class shows that the override layout was not tried.
    writeNib("LoaderProbeControllerXo", nibText("UIViewController", "override layout"));
    writeNib("LoaderProbeXo", nibText("UIView", "9"));
    OFControllerLoaderObjC* loader = OFControllerLoaderObjC::loader();

    // Just the prefix is set: load() ignores it and makes the OF class, although an XX class is
    // registered and could have been found.
    OFControllerLoaderObjC::setOverrideClassNamePrefix("XX");
    EXPECT_EQ(loader->load("LoaderProbe")->className(), "OFLoaderProbeController") << "prefix alone is no pair";
    EXPECT_EQ(loader->controllerClass("LoaderProbe"), XXLoaderProbeController::staticClass())
        << "the class lookup takes the override prefix alone";
    EXPECT_EQ(loader->loadView("LoaderProbe"), nullptr) << "views ignore the prefix";

    // Now the other half alone. Controllers still go the normal way, but a view needs no more than
    // the suffix, so LoaderProbeXo is found.
    OFControllerLoaderObjC::setOverrideClassNamePrefix("");
    OFControllerLoaderObjC::setOverrideAssetFileSuffix("Xo");
    EXPECT_EQ(loader->load("LoaderProbe")->className(), "OFLoaderProbeController") << "suffix alone is no pair";
    ASSERT_NE(loader->loadView("LoaderProbe"), nullptr) << "views take the override suffix alone";
    EXPECT_EQ(loader->loadView("LoaderProbe")->tag(), 9);

    OFControllerLoaderObjC::setOverrideClassNamePrefix("XX");
    // With both halves set, the override layout comes before any class.
    EXPECT_EQ(loader->load("LoaderProbe")->title(), "override layout");
    // With the layout file gone and the kept copy forgotten, the next choice is the override
    // class, still ahead of the OF one.
    std::filesystem::remove(bundleDir() + "/LoaderProbeControllerXo.nib");
    UINib::forgetKeptNibs();
    EXPECT_EQ(loader->load("LoaderProbe")->className(), "XXLoaderProbeController");

    // The override prefix is still XX here, but no XX view class is declared, so the answer is the
    // OF class.
    EXPECT_EQ(loader->viewClass("LoaderProbe"), OFLoaderProbeView::staticClass());
    EXPECT_EQ(loader->controllerClass("Nothing"), nullptr);
}

// --- parameters ---------------------------------------------------------------------------

TEST_F(ControllerLoader, ParametersGoThroughRegisteredSettersOnly) {
    OFLogging::setLoggingLevel(0);
    NSLogCapture log;
    // A key becomes a setter name by raising its first letter: caption gives setCaption: and
    // high_score gives setHigh_score:. Mystery and initialised lead to no registered setter, so
    // they are logged and the load goes on.
    NSDictionary* params = NSDictionary::dictionaryWithEntries({
        {"caption", NSString::stringWithString("Cave 3")},
        {"level", NSNumber::numberWithInt(7)},
        {"high_score", NSNumber::numberWithDouble(12.5)},
        {"Mystery", NSString::stringWithString("x")},
        {"initialised", NSNumber::numberWithBool(false)},  // a field, not a setter
    });
    auto* c = dynamic_cast<OFLoaderProbeController*>(OFControllerLoaderObjC::loader()->load("LoaderProbe", params, nullptr));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->caption, "Cave 3");
    EXPECT_EQ(c->level, 7);
    EXPECT_EQ(c->highScore, 12.5) << "underscores inside the key are kept: setHigh_score:";
    // Still true from init(): the false offered under that name never reached the field.
    EXPECT_TRUE(c->initialised);
    // Written whatever the log level.
    EXPECT_TRUE(log.contains("ControllerLoader received unknown key Mystery = x"));
    // A false boolean is an NSNumber and is logged as 0.
    EXPECT_TRUE(log.contains("ControllerLoader received unknown key initialised = 0"));
}

TEST_F(ControllerLoader, ValueOfTheWrongTypeIsLoggedAndSkipped) {
    NSLogCapture log;
    // Two values do not suit their setters: a string for an int and a number for a string. The
    // third is an int for a double, which is converted.
    NSDictionary* params = NSDictionary::dictionaryWithEntries({
        {"level", NSString::stringWithString("seven")},
        {"caption", NSNumber::numberWithInt(3)},
        {"high_score", NSNumber::numberWithInt(40)},
    });
    auto* c = dynamic_cast<OFLoaderProbeController*>(OFControllerLoaderObjC::loader()->load("LoaderProbe", params, nullptr));
    ASSERT_NE(c, nullptr);
    // The starting values stay in place. A bad value costs its own key, not the load and not the
    // other keys.
    EXPECT_EQ(c->level, 0);
    EXPECT_EQ(c->caption, "");
    EXPECT_EQ(c->highScore, 40) << "an integer suits a real setter";
    EXPECT_TRUE(log.contains("ControllerLoader skipped key level"));
    EXPECT_TRUE(log.contains("ControllerLoader skipped key caption"));
}

TEST_F(ControllerLoader, CustomLoaderTakesTheWholeDictionaryAndNoSetterRuns) {
    NSLogCapture log;
    NSDictionary* params = NSDictionary::dictionaryWithEntries({
        {"caption", NSString::stringWithString("never set")},
        {"other", NSString::stringWithString("y")},
    });
    auto* c = dynamic_cast<OFLoaderCustomController*>(OFControllerLoaderObjC::loader()->load("LoaderCustom", params, nullptr));
    ASSERT_NE(c, nullptr);
    // Compares pointers: the custom loader gets the very dictionary passed to load(), not a copy.
    EXPECT_EQ(c->received.get(), params);
    EXPECT_EQ(c->caption, "");
    // The key "other" has no setter, so on the usual road it would have been logged; silence shows
    // that the keys were not walked at all.
    EXPECT_FALSE(log.contains("unknown key"));
}

// --- cells ----------------------------------------------------------------------------------

TEST_F(ControllerLoader, LargeScreenCellsAreAtLeastSixtyPointsHigh) {
    // No layouts are written here, so both cells come from their classes, one with the plain
    // initialiser and one with its own.
    struct Case {
        const char* profile;
        const char* name;
        float expectHeight;
    };
    // The large screen raises 44 to 60 but leaves 70 alone; on the phone both keep their height.
    const Case cases[] = {
        {"iphone", "LoaderProbe", 44}, {"ipad", "LoaderProbe", 60},
        {"iphone", "LoaderTall", 70},  {"ipad", "LoaderTall", 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " " + c.name);
        ASSERT_TRUE(UIDevice::selectProfile(c.profile));
        UITableViewCell* cell = OFControllerLoaderObjC::loader()->loadCell(c.name);
        ASSERT_NE(cell, nullptr);
        // The name asked for becomes the reuse identifier whichever initialiser made the cell.
        EXPECT_EQ(cell->reuseIdentifier(), c.name);
        EXPECT_EQ(cell->frame().size.height, c.expectHeight);
        EXPECT_EQ(cell->frame().size.width, 320);
    }
}

TEST_F(ControllerLoader, CellClassGetsTheOwner) {
    // The owner travels through the cell's registered setOwner: method.
    NSObject* owner = NSCreate<NSObject>();
    auto* cell = dynamic_cast<OFLoaderProbeCell*>(OFControllerLoaderObjC::loader()->loadCell("LoaderProbe", owner));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->owner, owner);
}

TEST_F(ControllerLoader, CellWithAnotherReuseIdentifierIsRefused) {
    // The identifier is held against the name asked for, "Misnamed", and not against the file's
    // name, MisnamedCellOf.
    writeNib("MisnamedCellOf", nibText("UITableViewCell", "5", "SomethingElse"));
    OFControllerLoaderObjC* loader = OFControllerLoaderObjC::loader();
    {
        // One below the level at which the loader speaks, so 99 and then 100 test both sides of
        // the limit. The refusal itself is the same at either level.
        OFLogging::setLoggingLevel(99);
        // Lives in its own block, so this capture has ended before the second one starts.
        NSLogCapture log;
        EXPECT_EQ(loader->loadCell("Misnamed"), nullptr);
        EXPECT_TRUE(log.lines().empty()) << "quiet below level 100";
    }
    OFLogging::setLoggingLevel(100);
    NSLogCapture log;
    EXPECT_EQ(loader->loadCell("Misnamed"), nullptr);
    EXPECT_TRUE(log.contains(
        "Table cell 'Misnamed' has an incorrect reuse identifier. Expected 'Misnamed' but was 'SomethingElse'"));
    EXPECT_TRUE(log.contains("Failed trying to load table cell Misnamed"));
    // The bundle's own sample cell is named as it is loaded.
    UITableViewCell* sample = loader->loadCell("NibSample");
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->reuseIdentifier(), "NibSample");
}

// --- bad input ------------------------------------------------------------------------------

TEST_F(ControllerLoader, LayoutOfTheWrongClassAnswersNil) {
    // Each file has the right name for its loader but holds an object of the wrong class. The file
    // is found, so null here comes from the check on the object's class and not from a failed
    // search.
    writeNib("WrongKindControllerOf", nibText("UIView", "1"));
    writeNib("WrongKindCellOf", nibText("UIView", "1"));
    writeNib("WrongKindOf", nibText("UIViewController", "not a view"));
    // The messages about failed loads are written at level 100, so a lower level would leave the
    // log empty.
    OFLogging::setLoggingLevel(100);
    NSLogCapture log;
    OFControllerLoaderObjC* loader = OFControllerLoaderObjC::loader();
    EXPECT_EQ(loader->load("WrongKind"), nullptr);
    EXPECT_EQ(loader->loadCell("WrongKind"), nullptr);
    EXPECT_EQ(loader->loadView("WrongKind"), nullptr);
    EXPECT_TRUE(log.contains("Failed trying to load controller WrongKind"));
    EXPECT_TRUE(log.contains("Failed trying to load view WrongKind"));
    // A registered class that is no controller is not one either.
    EXPECT_EQ(loader->load("LoaderProbeCellX"), nullptr);
}

TEST_F(ControllerLoader, NamesWithPathsNeverReachTheFileSystem) {
    // Layout files beside and above the bundle that a path in a name would reach.
    writeNib("OutsideControllerOf", nibText("UIViewController", "outside"), scratch_.path());
    writeNib("OutsideOf", nibText("UIView", "4"), scratch_.path());
    // Made by hand because writeNib() does not create folders.
    std::filesystem::create_directories(bundleDir() + "/sub");
    writeNib("InnerControllerOf", nibText("UIViewController", "inner"), bundleDir() + "/sub");
    OFControllerLoaderObjC* loader = OFControllerLoaderObjC::loader();
    // Some of these names would hit a real file if simply joined to the bundle's path:
    // "../Outside" would reach OutsideControllerOf.nib one folder up, and "sub/Inner" would reach
    // InnerControllerOf.nib. Since those files exist, null means the name was refused and not that
    // nothing was there.
    for (const char* name : {"../Outside", "..", "sub/Inner", "/tmp/Outside", "./../Outside"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(loader->load(name), nullptr);
        EXPECT_EQ(loader->loadView(name), nullptr);
        EXPECT_EQ(loader->loadCell(name), nullptr);
    }
    // An empty name is refused as well, with null as the answer.
    EXPECT_EQ(loader->load(""), nullptr);
}

// --- launching ------------------------------------------------------------------------------

TEST_F(ControllerLoader, LaunchPushesOnTheOpenHubOrOpensTheDashboard) {
    OFControllerLoaderObjC* loader = OFControllerLoaderObjC::loader();

    // Closed: the dashboard opens on "MyRivor" with the screen pushed.
    loader->loadAndLaunch("LoaderProbe", NSDictionary::dictionaryWithObject(NSString::stringWithString("Hi"), "caption"));
    // The first entry is the page the dashboard opens on; the rest are the class names of the
    // controllers pushed over it.
    EXPECT_EQ(VuzoVedev::lastLaunchDescription(), (std::vector<std::string>{"MyRivor", "OFLoaderProbeController"}));
    ASSERT_NE(VuzoVedev::lastLaunchedControllers(), nullptr);
    auto* launched = dynamic_cast<OFLoaderProbeController*>(VuzoVedev::lastLaunchedControllers()->objectAtIndex(0));
    ASSERT_NE(launched, nullptr);
    // Parameters are set on the launched controller too, by the same setter road as in load().
    EXPECT_EQ(launched->caption, "Hi");

    // Open: pushed on the active navigation controller, nothing launched.
    OFClientCallRecord::clear();
    UIViewController* root = NSCreate<UIViewController>();
    UINavigationController* nav = NSMakeAutoreleased<UINavigationController>(
        [root](UINavigationController* n) { return n->initWithRootViewController(root); });
    // Both settings are needed: the open hub makes the loader push, and the active navigation
    // controller is where it pushes to.
    VuzoVedev::setActiveNavigationController(nav);
    VuzoVedev::setDashboardHubOpen(true);
    // Records a different launch on purpose. Had loadAndLaunch() launched the dashboard too,
    // "ImportFriends" would no longer be the last description.
    VuzoVedev::launchDashboardWithFindFriendsPage();
    loader->loadAndLaunch("LoaderProbe", nullptr);
    EXPECT_EQ(VuzoVedev::lastLaunchDescription(), (std::vector<std::string>{"MyRivor", "ImportFriends"}));
    // The root and the pushed screen.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->viewControllers()[1]->className(), "OFLoaderProbeController");

    // Nothing by that name: the plain dashboard, logged at level 100.
    VuzoVedev::setDashboardHubOpen(false);
    // The message about the missing page is written at this level, so it has to be set before the
    // call.
    OFLogging::setLoggingLevel(100);
    NSLogCapture log;
    loader->loadAndLaunch("NoSuchPage", nullptr);
    // A single empty string: the dashboard opens with no page named and nothing pushed.
    EXPECT_EQ(VuzoVedev::lastLaunchDescription(), std::vector<std::string>{""});
    EXPECT_TRUE(log.contains("No page called \"NoSuchPage\""));
}

TEST_F(ControllerLoader, RegisteredBundlesAreKeptOnceInOrder) {
    // A second bundle on the parent folder, so its path differs from the one SetUp registered.
    NSBundle* a = NSBundle::bundleWithPath(scratch_.path());
    OFControllerLoaderObjC::registerResourceBundle(a);
    OFControllerLoaderObjC::registerResourceBundle(a);
    OFControllerLoaderObjC::registerResourceBundle(nullptr);
    std::vector<NSBundle*> bundles = OFControllerLoaderObjC::registeredResourceBundles();
    // SetUp's bundle and this one: the second call with the same bundle and the null one add
    // nothing.
    ASSERT_EQ(bundles.size(), 2u);
    EXPECT_EQ(bundles[1], a);
}

// A controller whose view comes in its layout file never loads that view
// itself; the loader sets it up once, as the controller would have.
TEST_F(ControllerLoader, ViewFromTheLayoutIsSetUpOnceAndAClassLoadsItsViewLazily) {
    // Written out in full because nibText() makes one object and no outlets. This layout needs
    // two, a controller and a view, and an outlet that makes v the view of c.
    writeNib("LoaderViewProbeControllerOf",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>objects</key><array>"
             "<dict><key>class</key><string>OFLoaderViewProbeController</string><key>id</key><string>c</string></dict>"
             "<dict><key>class</key><string>UIView</string><key>id</key><string>v</string>"
             "<key>frame</key><string>{{0,0},{320,100}}</string></dict></array>"
             "<key>outlets</key><array><dict><key>from</key><string>c</string><key>property</key><string>view</string>"
             "<key>to</key><string>v</string></dict></array></dict></plist>\n");
    OFControllerLoaderObjC* loader = OFControllerLoaderObjC::loader();
    auto* fromLayout = dynamic_cast<OFLoaderViewProbeController*>(loader->load("LoaderViewProbe"));
    ASSERT_NE(fromLayout, nullptr);
    // Asked before view() is called, since view() would load a view by itself and hide a missing
    // outlet.
    ASSERT_TRUE(fromLayout->isViewLoaded());
    // Already one although nobody has asked for the view: the loader ran the set-up, as the view
    // did not come through the controller's own loading.
    EXPECT_EQ(fromLayout->viewDidLoadCount, 1);
    EXPECT_EQ(fromLayout->view()->frame().size.height, 100);
    // Asking for the view must not run the set-up a second time.
    EXPECT_EQ(fromLayout->viewDidLoadCount, 1);

    // Takes the layout away, both the file and the kept copy, so that the same name now leads to
    // the class.
    std::filesystem::remove(bundleDir() + "/LoaderViewProbeControllerOf.nib");
    UINib::forgetKeptNibs();
    auto* fromClass = dynamic_cast<OFLoaderViewProbeController*>(loader->load("LoaderViewProbe"));
    ASSERT_NE(fromClass, nullptr);
    EXPECT_FALSE(fromClass->isViewLoaded());
    EXPECT_EQ(fromClass->viewDidLoadCount, 0);
    // Called for its effect: the first request loads the view and runs viewDidLoad(), which the
    // loader had left undone.
    fromClass->view();
    EXPECT_EQ(fromClass->viewDidLoadCount, 1);
}

}  // namespace
