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
    // The two fields and the method are what the sample layouts may connect to. A layout is judged
    // by the names registered below, not by the C++ members.
    UILabel* nameLabel = nullptr;
    UITextField* entry = nullptr;
    // The body is empty because the validator only needs the selector to be registered.
    void sendClicked(NSObject*) {}
};
// A name left out here counts as unknown to the class. That is why the fixtures' "secretLabel" and
// "launchMissiles:" are reported, so neither may be registered.
NS_IMPLEMENT_CLASS(NibSampleOwner, NSObject,
    cls.field("nameLabel", &NibSampleOwner::nameLabel);
    cls.field("entry", &NibSampleOwner::entry);
    cls.method("sendClicked:", &NibSampleOwner::sendClicked);
)

std::vector<std::string> layoutsIn(const std::string& folder) {
    std::vector<std::string> paths;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".nib") paths.push_back(e.path().string());
    // A directory iterator gives its entries in no fixed order. Sorting makes the failures come
    // out in the same order on each run.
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
    // With no layouts found the loop below would pass without having checked anything.
    ASSERT_FALSE(layouts.empty());
    for (const auto& path : layouts) {
        // The list is keyed by the file's name without its extension, and the whole map is passed
        // for each layout.
        const auto problems = validateLayout(path, outlets);
        EXPECT_TRUE(problems.empty()) << joined(problems);
        // Every layout says what its code reads from it.
        EXPECT_TRUE(outlets.count(std::filesystem::path(path).stem().string())) << path << " is not in outlets.list";
    }
    // Every layout the list names exists.
    for (const auto& [layout, names] : outlets)
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + layout + ".nib")) << layout;
}

// Each kind of entry of the list is checked: what a real layout lacks is
// reported, what it holds is not.
TEST(LayoutFiles, WhatTheCodeReadsIsCheckedAgainstTheLayout) {
    const std::string path =
        std::string(BIRD_SOURCE_DIR) + "/resources/OFResources_Universal.bundle/TableSequenceControllerLoadMoreCellOf.nib";
    // An entry takes one of four forms: a class and its outlet, a class and a tag, a class alone,
    // or "owner." and an outlet. A class alone must be a top-level object, so "UILabel" is
    // reported although "UILabel#2" is found in the same layout.
    const struct {
        const char* wanted;
        const char* reported;  // "" when the layout holds it
    } cases[] = {
        {"OFTableSequenceControllerLoadMoreCell.backgroundImageView", ""},
        {"OFTableSequenceControllerLoadMoreCell.spinnerView",
         "the outlet \"spinnerView\" of OFTableSequenceControllerLoadMoreCell is not connected"},
        {"OFLoadingView.centerImage", "no object of class OFLoadingView for the outlet \"centerImage\""},
        {"UILabel#2", ""},
        {"UIView#3", ""},
        {"UILabel#1", "no UILabel with tag 1"},
        {"UILabel#4", "no UILabel with tag 4"},
        {"UITableViewCell", ""},
        {"UILabel", "no top-level object of class UILabel"},
        {"owner.nameLabel", "the owner's outlet \"nameLabel\" is not connected"},
    };
    for (const auto& c : cases) {
        // The map holds just the one entry, so a problem can be traced to it. The layout must be
        // sound otherwise, or the cases that expect no problem would fail.
        const auto problems = validateLayout(path, {{"TableSequenceControllerLoadMoreCellOf", {c.wanted}}});
        if (*c.reported == 0) {
            EXPECT_TRUE(problems.empty()) << c.wanted << "\n" << joined(problems);
        } else {
            // Exactly one problem is expected, which also makes problems[0] valid to read.
            ASSERT_EQ(problems.size(), 1u) << c.wanted << "\n" << joined(problems);
            EXPECT_NE(problems[0].find(c.reported), std::string::npos) << c.wanted << "\n" << problems[0];
        }
    }
}

// Each broken fixture is reported, for the reason it was broken.
TEST(LayoutFiles, BrokenFixturesAreReported) {
    // Only UnknownClassOf has an entry, which adds the unconnected "panel" to its unregistered
    // class. The other fixtures are not listed, and the exact counts below leave no room for a
    // complaint about that.
    const std::map<std::string, std::vector<std::string>> outlets = {{"UnknownClassOf", {"owner.panel"}}};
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
        {"MissingPictureOf",
         {"property \"image\" names the picture \"OFNoSuchIcon.png\", which is not in the layout's folder",
          "property \"backgroundImage.highlighted\" names the picture \"OFNoSuchButtonHit.png\""}},
    };
    for (const auto& c : cases) {
        const auto problems = validateLayout(fixturePath("ui/") + c.file + ".nib", outlets);
        // The count must match as well as the texts, so a fixture may not break a second rule by
        // accident: MissingPictureOf has to give exactly two problems. The check does not stop the
        // test, so the texts that are missing are still named below.
        EXPECT_EQ(problems.size(), c.reported.size()) << c.file << "\n" << joined(problems);
        for (const auto& want : c.reported) {
            // Searches all the problems for a part of the text, so neither their order nor any
            // words around that part matter.
            const bool found = std::any_of(problems.begin(), problems.end(),
                                           [&](const std::string& p) { return p.find(want) != std::string::npos; });
            EXPECT_TRUE(found) << c.file << ": " << want << "\n" << joined(problems);
        }
    }
    // The ending "Of", then "Cell" and "IPad" are dropped, which leaves "HighScore". A layout that
    // is not for a cell gives an empty name, as RootControllerOf does.
    EXPECT_EQ(cellLoaderName("HighScoreIPadCellOf", "Of"), "HighScore");
    EXPECT_EQ(cellLoaderName("RootControllerOf", "Of"), "");
}
