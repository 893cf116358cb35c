// Layout files: compact sources compiled by the bundle's compiler, loaded
// with and without an owner; outlets, actions and awakeFromNib; cells and
// controllers; and each kind of bad file refused with a log line naming the
// file and the object.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "Foundation/NSString.h"
#include "TestPaths.h"
#include "UIKit/NSBundle+UINibLoading.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UINib.h"
#include "UIKit/UINibCoder.h"
#include "UIKit/UISearchBar.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIViewController.h"

namespace {
// The owner the sample layouts are written for.
class NibSampleOwner : public NSObject, public UITextFieldDelegate {
    NS_CLASS(NibSampleOwner, NSObject)
public:
    UILabel* nameLabel = nullptr;
    UITextField* entry = nullptr;
    int sent = 0;
    void sendClicked(NSObject*) { ++sent; }
};
NS_IMPLEMENT_CLASS(NibSampleOwner, NSObject,
    cls.field("nameLabel", &NibSampleOwner::nameLabel);
    cls.field("entry", &NibSampleOwner::entry);
    cls.method("sendClicked:", &NibSampleOwner::sendClicked);
)

// Records, when it wakes, whether its outlet and the owner's were set, and
// the order in which objects woke.
std::vector<std::string> g_woke;
class WakeProbe : public UIView {
    NS_CLASS(WakeProbe, UIView)
public:
    UIView* partner = nullptr;
    bool partnerSetAtWake = false;
    void awakeFromNib() override {
        partnerSetAtWake = partner != nullptr;
        g_woke.push_back(NSStringFromClass(getClass()) + ":" + std::to_string(tag()));
    }
};
NS_IMPLEMENT_CLASS(WakeProbe, UIView, cls.field("partner", &WakeProbe::partner);)

// Compiles a compact layout source with the bundle's compiler.
std::string compile(const std::string& source) {
    ScratchDir dir;
    const std::string in = dir.file("layout.txt"), out = dir.file("layout.nib");
    std::ofstream(in) << source;
    const std::string cmd = "awk -f '" + std::string(BIRD_SOURCE_DIR) + "/tools/ui/layout.awk' '" + in + "' > '" + out +
                            "' 2> '" + dir.file("err") + "'";
    if (std::system(cmd.c_str()) != 0) {
        std::ifstream err(dir.file("err"));
        std::stringstream s;
        s << err.rdbuf();
        ADD_FAILURE() << "layout did not compile: " << s.str();
        return {};
    }
    std::ifstream f(out);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

UINib* nibFrom(const std::string& source, const std::string& name = "Probe.nib") {
    const std::string xml = compile(source);
    return UINib::nibWithData(xml.data(), xml.size(), name, nullptr);
}

NSBundle* clientBundle() {
    return NSBundle::bundleWithPath(std::string(BIRD_SOURCE_DIR) + "/resources/OFResources_Universal.bundle");
}

NibSampleOwner* makeOwner() {
    return NSMakeAutoreleased<NibSampleOwner>([](NibSampleOwner* o) { return o->init(); });
}
}  // namespace

// The bundle's sample form: the owner's outlets point into the loaded tree,
// the button's action reaches the owner, the two top-level objects come back
// in order, and every property of the source arrived.
TEST(NibLoading, OwnerOutletsAndActionsConnect) {
    UINib::forgetKeptNibs();
    auto* owner = makeOwner();
    NSArray* top = NSBundleLoadNibNamed(clientBundle(), "NibSampleOf", owner, nullptr);
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->count(), 2u);
    auto* panel = NSCast<UIView>(top->objectAtIndex(0));
    auto* footnote = NSCast<UILabel>(top->objectAtIndex(1));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(footnote, nullptr);
    EXPECT_EQ(footnote->text(), "Second");
    EXPECT_EQ(footnote->textAlignment(), UITextAlignmentCenter);
    EXPECT_EQ(panel->frame().size.width, 480);
    EXPECT_EQ(panel->autoresizingMask(), UIViewAutoresizingFlexibleWidth);
    EXPECT_FLOAT_EQ(panel->backgroundColor()->blue(), 0x40 / 255.0f);
    ASSERT_EQ(panel->subviews().size(), 3u);

    ASSERT_NE(owner->nameLabel, nullptr);
    EXPECT_EQ(owner->nameLabel, panel->subviews()[0]);
    EXPECT_EQ(owner->nameLabel->text(), "Player");
    EXPECT_EQ(owner->nameLabel->font()->pointSize(), 15);
    EXPECT_FLOAT_EQ(owner->nameLabel->textColor()->red(), 1);
    EXPECT_TRUE(CGRectEqualToRect(owner->nameLabel->frame(), CGRectMake(60, 6, 300, 22)));
    ASSERT_NE(owner->entry, nullptr);
    EXPECT_EQ(owner->entry->placeholder(), "Your name");
    EXPECT_EQ(owner->entry->borderStyle(), UITextBorderStyleRoundedRect);
    EXPECT_EQ(owner->entry->returnKeyType(), UIReturnKeySend);
    EXPECT_EQ(owner->entry->delegate(), owner);

    auto* send = NSCast<UIButton>(panel->subviews()[2]);
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->buttonType(), UIButtonTypeRoundedRect);
    send->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(owner->sent, 1);

    // The file was read once: a second load makes new objects from the kept nib.
    EXPECT_EQ(UINib::nibWithNibName("NibSampleOf", clientBundle()), UINib::nibWithNibName("NibSampleOf", clientBundle()));
    auto* second = makeOwner();
    NSArray* again = NSBundleLoadNibNamed(clientBundle(), "NibSampleOf", second, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->objectAtIndex(0), top->objectAtIndex(0));
    EXPECT_NE(second->nameLabel, owner->nameLabel);
}

// Without an owner (nullptr or the empty string, as the controller loader
// passes) the owner's connections are skipped and nothing is logged.
TEST(NibLoading, NoOwnerSkipsOwnerConnectionsQuietly) {
    for (NSObject* owner : {static_cast<NSObject*>(nullptr), static_cast<NSObject*>(NSString::stringWithString(""))}) {
        NSLogCapture log;
        NSArray* top = NSBundleLoadNibNamed(clientBundle(), "NibSampleOf", owner, nullptr);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->count(), 2u);
        auto* panel = NSCast<UIView>(top->objectAtIndex(0));
        auto* entry = NSCast<UITextField>(panel->subviews()[1]);
        EXPECT_EQ(entry->delegate(), nullptr);
        auto* send = NSCast<UIButton>(panel->subviews()[2]);
        EXPECT_EQ(send->allControlEvents(), 0u);
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    }
}

// A cell layout: its reuse identifier is kept and its subviews go into the
// content view.
TEST(NibLoading, CellKeepsItsReuseIdentifier) {
    auto* owner = makeOwner();
    NSArray* top = NSBundleLoadNibNamed(clientBundle(), "NibSampleCellOf", owner, nullptr);
    ASSERT_NE(top, nullptr);
    auto* cell = NSCast<UITableViewCell>(top->objectAtIndex(0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), "NibSample");
    EXPECT_EQ(cell->selectionStyle(), UITableViewCellSelectionStyleGray);
    EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryDisclosureIndicator);
    ASSERT_NE(owner->nameLabel, nullptr);
    EXPECT_EQ(owner->nameLabel->superview(), cell->contentView());
    // After the cell's own labels and image, in the file's order.
    const auto inside = cell->contentView()->subviews();
    ASSERT_GE(inside.size(), 2u);
    EXPECT_EQ(inside[inside.size() - 2], owner->nameLabel);
    EXPECT_EQ(NSCast<UILabel>(inside.back())->font()->pointSize(), 12);
}

// awakeFromNib reaches every object in document order, after every outlet
// (its own, and those set later in the file) is connected.
TEST(NibLoading, AwakeFromNibComesAfterEveryOutlet) {
    g_woke.clear();
    UINib* nib = nibFrom(R"(WakeProbe first frame=0,0,10,10 tag=1
  WakeProbe inner frame=0,0,5,5 tag=2
WakeProbe second frame=0,0,10,10 tag=3
outlet first.partner -> second
outlet inner.partner -> first
outlet second.partner -> inner
)");
    ASSERT_NE(nib, nullptr);
    NSArray* top = nib->instantiateWithOwner(nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(g_woke, (std::vector<std::string>{"WakeProbe:1", "WakeProbe:2", "WakeProbe:3"}));
    for (unsigned i = 0; i < top->count(); ++i) EXPECT_TRUE(NSCast<WakeProbe>(top->objectAtIndex(i))->partnerSetAtWake);
}

// A controller as a layout's object and as a layout's owner: its title is
// read, and its "view" outlet (a registered setter) gives it its view.
TEST(NibLoading, ControllersAndBarItems) {
    UINib* nib = nibFrom(R"(UIViewController screen title="Scores"
UIView root frame=0,0,320,480
UINavigationItem item title="Top"
UIBarButtonItem done systemItem=done
outlet screen.view -> root
outlet item.rightBarButtonItem -> done
action done touchUpInside -> screen loadView
)");
    ASSERT_NE(nib, nullptr);
    NSLogCapture log;
    NSArray* top = nib->instantiateWithOwner(nullptr, nullptr);
    ASSERT_NE(top, nullptr) << (log.lines().empty() ? "" : log.lines().front());
    auto* screen = NSCast<UIViewController>(top->objectAtIndex(0));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), "Scores");
    EXPECT_EQ(screen->viewIfLoaded(), top->objectAtIndex(1));
    auto* item = NSCast<UINavigationItem>(top->objectAtIndex(2));
    EXPECT_EQ(item->title(), "Top");
    auto* done = NSCast<UIBarButtonItem>(top->objectAtIndex(3));
    EXPECT_EQ(item->rightBarButtonItem(), done);
    EXPECT_EQ(done->target(), screen);
    EXPECT_EQ(done->action(), sel("loadView"));
}

// A table takes its style from the layout; without the key it stays plain.
// The grouped source also passes the checks the bundle's layouts pass.
TEST(NibLoading, TablesTakeTheirStyleFromTheLayout) {
    struct Case {
        const char* keys;
        UITableViewStyle style;
    } cases[] = {{" style=grouped", UITableViewStyleGrouped}, {" style=plain", UITableViewStylePlain}, {"", UITableViewStylePlain}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const std::string source = std::string("UITableView list frame=0,0,320,400 rowHeight=52") + c.keys + "\n";
        UINib* nib = nibFrom(source, "Table.nib");
        ASSERT_NE(nib, nullptr);
        EXPECT_TRUE(nib->problems().empty());
        NSLogCapture log;
        NSArray* top = nib->instantiateWithOwner(nullptr, nullptr);
        ASSERT_NE(top, nullptr) << (log.lines().empty() ? "" : log.lines().front());
        auto* table = NSCast<UITableView>(top->objectAtIndex(0));
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->style(), c.style);
        EXPECT_EQ(table->rowHeight(), 52);
        EXPECT_TRUE(log.lines().empty());
    }
}

// A search bar from a layout: its own keys arrive, it keeps its field and
// buttons, and its search button still reaches the delegate; a bar style it
// does not know refuses the object.
TEST(NibLoading, SearchBarTakesItsKeys) {
    struct Probe : UISearchBarDelegate {
        std::string searched;
        void searchBarSearchButtonClicked(UISearchBar* bar) override { searched = bar->text(); }
    } probe;
    UINib* nib = nibFrom(R"(UIView root frame=0,0,320,60
  UISearchBar bar frame=0,8,320,44 text="Mira" placeholder="Name" barStyle=black tintColor=#204030FF showsCancelButton=true autoresizingMask=flexibleWidth
)");
    ASSERT_NE(nib, nullptr);
    NSLogCapture log;
    NSArray* top = nib->instantiateWithOwner(nullptr, nullptr);
    ASSERT_NE(top, nullptr) << (log.lines().empty() ? "" : log.lines().front());
    auto* bar = NSCast<UISearchBar>(NSCast<UIView>(top->objectAtIndex(0))->subviews().at(0));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->frame().origin.y, 8);
    EXPECT_EQ(bar->text(), "Mira");
    EXPECT_EQ(bar->placeholder(), "Name");
    EXPECT_EQ(bar->searchField()->placeholder(), "Name");
    EXPECT_EQ(bar->barStyle(), UIBarStyleBlack);
    ASSERT_NE(bar->tintColor(), nullptr);
    EXPECT_FLOAT_EQ(bar->tintColor()->green(), 0x40 / 255.0f);
    EXPECT_TRUE(bar->showsCancelButton());
    ASSERT_NE(bar->cancelButton(), nullptr);
    bar->setDelegate(&probe);
    bar->searchButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(probe.searched, "Mira");

    UINib* bad = nibFrom("UISearchBar bar frame=0,0,320,44 barStyle=purple\n");
    ASSERT_NE(bad, nullptr);
    NSLogCapture refused;
    EXPECT_EQ(bad->instantiateWithOwner(nullptr, nullptr), nullptr);
    EXPECT_FALSE(refused.lines().empty());
}

// Bad files, each refused with one line naming the file and the object.
TEST(NibLoading, BadObjectsAreRefusedWithALogLine) {
    struct Case {
        const char* name;
        std::string source;
        const char* logged;
    } cases[] = {
        {"unknown class", "UIView a frame=0,0,1,1\n  UIWidget b frame=0,0,1,1\n", "object \"b\" (UIWidget): the class is not registered"},
        {"missing frame", "UILabel a text=\"x\"\n", "object \"a\" (UILabel): property \"frame\" is missing"},
        {"mistyped frame", "UILabel a frame=\"0,0\"\n", "object \"a\" (UILabel): property \"frame\" is not a rectangle"},
        {"huge frame", "UIView a frame=0,0,100001,10\n", "property \"frame\" is not a rectangle"},
        {"mistyped number", "UILabel a frame=0,0,1,1 numberOfLines=\"two\"\n", "property \"numberOfLines\" is not a number"},
        {"unknown property", "UILabel a frame=0,0,1,1 colour=#FFFFFFFF\n", "property \"colour\" is not one its class reads"},
        {"bad colour", "UIView a frame=0,0,1,1 backgroundColor=#FFF\n", "property \"backgroundColor\" is not a colour"},
        {"bad font", "UILabel a frame=0,0,1,1 font=\"bold\"\n", "property \"font\" is not a font"},
        {"unknown enumeration", "UITextField a frame=0,0,1,1 borderStyle=wavy\n", "no value named \"wavy\""},
        {"unknown table style", "UITableView a frame=0,0,1,1 style=inset\n", "property \"style\" has no value named \"inset\""},
        {"alpha out of range", "UIView a frame=0,0,1,1 alpha=2\n", "property \"alpha\" is not within 0 and 1"},
        {"duplicate id", "UIView a frame=0,0,1,1\nUIView a frame=0,0,1,1\n", "object \"a\" (UIView): its id is used twice"},
        {"not creatable", "NSObject a\n  UIView b frame=0,0,1,1\n", "object \"a\" (NSObject): has subviews but is not a view"},
    };
    for (const auto& c : cases) {
        UINib* nib = nibFrom(c.source, "Bad.nib");
        ASSERT_NE(nib, nullptr) << c.name;
        NSLogCapture log;
        EXPECT_EQ(nib->instantiateWithOwner(nullptr, nullptr), nullptr) << c.name;
        bool named = false;
        for (const auto& line : log.lines())
            named = named || (line.rfind("UINib: Bad.nib: object ", 0) == 0 && line.find(c.logged) != std::string::npos);
        EXPECT_TRUE(named) << c.name << ": " << (log.lines().empty() ? "" : log.lines().front());
    }

    // Nesting past the limit, and a file that is not a layout at all.
    std::string deep;
    for (int i = 0; i <= UINib::kMaxDepth; ++i) deep += std::string(2 * i, ' ') + "UIView v" + std::to_string(i) + " frame=0,0,1,1\n";
    NSLogCapture log;
    EXPECT_EQ(nibFrom(deep, "Deep.nib")->instantiateWithOwner(nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.contains("nested deeper than 32 levels"));
    const std::string junk = "<plist><array><string>x</string></array></plist>";
    EXPECT_EQ(UINib::nibWithData(junk.data(), junk.size(), "Junk.nib", nullptr), nullptr);
    EXPECT_TRUE(log.contains("UINib: Junk.nib: not a layout file"));
    EXPECT_EQ(UINib::nibWithNibName("NoSuchLayout", clientBundle()), nullptr);
}

// Connections that name what the class does not register are skipped, the
// rest of the file still loads, and nothing else is called.
TEST(NibLoading, UnregisteredConnectionsAreSkipped) {
    auto* owner = makeOwner();
    struct Case {
        const char* fixture;
        const char* logged;
    } cases[] = {
        {"UnknownOutletOf", "object \"owner\" (NibSampleOwner): outlet \"secretLabel\" is not one its class registers"},
        {"UnknownSelectorOf", "object \"owner\" (NibSampleOwner): action \"launchMissiles:\" is not a selector its class registers"},
    };
    for (const auto& c : cases) {
        NSLogCapture log;
        NSArray* top = NSBundleLoadNibNamed(NSBundle::bundleWithPath(fixturePath("ui")), c.fixture, owner, nullptr);
        ASSERT_NE(top, nullptr) << c.fixture;
        EXPECT_TRUE(log.contains(c.logged)) << c.fixture << ": " << (log.lines().empty() ? "" : log.lines().front());
        EXPECT_EQ(log.lines().size(), 1u);
    }
    // The good connections of those files were made.
    EXPECT_NE(owner->nameLabel, nullptr);
    NSArray* top = NSBundleLoadNibNamed(NSBundle::bundleWithPath(fixturePath("ui")), "UnknownSelectorOf", owner, nullptr);
    auto* send = NSCast<UIButton>(top->objectAtIndex(0));
    EXPECT_EQ(send->actionsForTarget(owner, UIControlEventTouchUpInside), std::vector<SEL>{sel("sendClicked:")});

    // An outlet whose target is of the wrong class is skipped too.
    UINib* nib = nibFrom("owner NibSampleOwner\nUIView box frame=0,0,1,1\noutlet owner.nameLabel -> box\n", "Wrong.nib");
    NSLogCapture log;
    auto* fresh = makeOwner();
    ASSERT_NE(nib->instantiateWithOwner(fresh, nullptr), nullptr);
    EXPECT_EQ(fresh->nameLabel, nullptr);
    EXPECT_TRUE(log.contains("outlet \"nameLabel\" cannot hold \"box\" (UIView)"));
}

// The coder's parsers take the written forms exactly.
TEST(NibLoading, CoderParsesTheWrittenForms) {
    struct Rect {
        const char* text;
        bool ok;
    } rects[] = {{"{{1,2},{3,4}}", true}, {"{{ 1, 2 }, { 3, 4 }}", true}, {"{{-5.5,2},{3,4}}", true},
                 {"{{1,2},{3}}", false},  {"{{1,2},{3,4}} x", false},     {"{{1,2},{-3,4}}", false},
                 {"{{nan,2},{3,4}}", false}, {"{{1e9,2},{3,4}}", false},  {"", false}};
    for (const auto& r : rects) {
        CGRect out;
        EXPECT_EQ(UINibCoder::parseRect(r.text, &out), r.ok) << r.text;
    }
    float c[4];
    EXPECT_TRUE(UINibCoder::parseColor("#FF8000Cc", c));
    EXPECT_FLOAT_EQ(c[1], 128 / 255.0f);
    EXPECT_FLOAT_EQ(c[3], 204 / 255.0f);
    for (const char* bad : {"FF8000CC", "#FF8000", "#GG8000CC", "#FF8000CC0"}) EXPECT_FALSE(UINibCoder::parseColor(bad, c)) << bad;
}
