// The validator over the bundle's layout files, and over fixtures that each
// break one rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LayoutValidator.h"
#include "TestPaths.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"

namespace {
// The owner the view layer's sample layouts are written for.
class NibSampleOwner : public NSObject {
    NS_CLASS(NibSampleOwner, NSObject)
public:
    UILabel* nameLabel = nullptr;
    UITextField* entry = nullptr;
    void sendClicked(NSObject*) {}
};
NS_IMPLEMENT_CLASS(NibSampleOwner, NSObject,
    cls.field("nameLabel", &NibSampleOwner::nameLabel);
    cls.field("entry", &NibSampleOwner::entry);
    cls.method("sendClicked:", &NibSampleOwner::sendClicked);
)

std::vector<std::string> layoutsIn(const std::string& folder) {
    std::vector<std::string> paths;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".nib") paths.push_back(e.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}
}  // namespace

TEST(LayoutFiles, EveryBundleLayoutIsSound) {
    const std::string folder = std::string(BIRD_SOURCE_DIR) + "/resources/OFResources_Universal.bundle";
    const auto outlets = readOutletList(std::string(BIRD_SOURCE_DIR) + "/tools/ui/outlets.list");
    const auto layouts = layoutsIn(folder);
    ASSERT_FALSE(layouts.empty());
    for (const auto& path : layouts) {
        const auto problems = validateLayout(path, outlets);
        EXPECT_TRUE(problems.empty()) << joined(problems);
    }
    // Every layout the list names exists.
    for (const auto& [layout, names] : outlets)
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + layout + ".nib")) << layout;
}

// Each broken fixture is reported, for the reason it was broken.
TEST(LayoutFiles, BrokenFixturesAreReported) {
    const std::map<std::string, std::vector<std::string>> outlets = {{"UnknownClassOf", {"panel"}}};
    struct Case {
        const char* file;
        std::vector<std::string> reported;
    } cases[] = {
        {"UnknownClassOf", {"object \"knob\" (UIFrobnicator): the class is not registered",
                            "the owner's outlet \"panel\" is not connected"}},
        {"UnknownOutletOf", {"object \"owner\" (NibSampleOwner): outlet \"secretLabel\" is not one its class registers"}},
        {"UnknownSelectorOf",
         {"object \"owner\" (NibSampleOwner): action \"launchMissiles:\" is not a selector its class registers"}},
        {"WrongIdentifierCellOf", {"the cell's reuse identifier is \"SomethingElse\", not \"WrongIdentifier\""}},
    };
    for (const auto& c : cases) {
        const auto problems = validateLayout(fixturePath("ui/") + c.file + ".nib", outlets);
        EXPECT_EQ(problems.size(), c.reported.size()) << c.file << "\n" << joined(problems);
        for (const auto& want : c.reported) {
            const bool found = std::any_of(problems.begin(), problems.end(),
                                           [&](const std::string& p) { return p.find(want) != std::string::npos; });
            EXPECT_TRUE(found) << c.file << ": " << want << "\n" << joined(problems);
        }
    }
    EXPECT_EQ(cellLoaderName("HighScoreIPadCellOf", "Of"), "HighScore");
    EXPECT_EQ(cellLoaderName("RootControllerOf", "Of"), "");
}
