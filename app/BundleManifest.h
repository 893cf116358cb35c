#pragma once
// The bundle's manifest, "bundle.manifest" in its folder: one line per file,
// "SIZE SHA256 NAME" (the name last, it may hold blanks), written by
// scripts/make-bundle. At start the game checks every file it lists and
// reports each missing or damaged one in one message; a bundle without a
// manifest (one a test or a user put together) is not checked.
#include <string>
#include <vector>

class BundleManifest {
public:
    struct Problem {
        std::string name;
        bool missing;  // else damaged: another size or other bytes
    };

    // Checks the bundle at `folder`. False when it has no manifest (nothing
    // checked); `error` is set when the manifest itself cannot be read.
    bool check(const std::string& folder, std::string& error);

    const std::vector<Problem>& problems() const { return problems_; }
    // One line naming every problem, "" when there is none.
    std::string message(const std::string& folder) const;
    // Whether a file the first screen cannot do without is among the problems
    // (the menus, the default sprite sheet, the menu font).
    bool essentialDamaged() const;

    static bool isEssential(const std::string& name);

private:
    std::vector<Problem> problems_;
};
