#pragma once
// Checks the layout files of a folder the way the screens use them: each
// parses and loads without an owner (classes, properties, outlets and
// selectors registered), each cell's reuse identifier is the name the cell
// loader asks for, and the owner outlets the code reads are connected.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSString.h"
#include "UIKit/UINib.h"
#include "UIKit/UITableViewCell.h"

// "LAYOUT OUTLET ..." lines; "#" comments.
inline std::map<std::string, std::vector<std::string>> readOutletList(const std::string& path) {
    std::map<std::string, std::vector<std::string>> list;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string layout, outlet;
        words >> layout;
        while (words >> outlet) list[layout].push_back(outlet);
    }
    return list;
}

// The name the cell loader asks a cell layout for: "HighScoreCellOf" and
// "HighScoreIPadCellOf" are both "HighScore"; "" when the file is no cell layout.
inline std::string cellLoaderName(std::string stem, const std::string& suffix) {
    if (stem.size() > suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0)
        stem.resize(stem.size() - suffix.size());
    for (const char* tail : {"IPadCell", "LandscapeCell", "Cell"}) {
        const std::string t = tail;
        if (stem.size() > t.size() && stem.compare(stem.size() - t.size(), t.size(), t) == 0)
            return stem.substr(0, stem.size() - t.size());
    }
    return {};
}

inline std::vector<std::string> validateLayout(const std::string& path,
                                               const std::map<std::string, std::vector<std::string>>& outlets,
                                               const std::string& suffix = "Of") {
    std::vector<std::string> problems;
    const std::string stem = std::filesystem::path(path).stem().string();
    UINib::forgetKeptNibs();
    UINib* nib = UINib::nibWithContentsOfFile(path);
    if (!nib) return {path + ": does not parse as a layout file"};
    problems = nib->problems();

    auto* objects = NSCast<NSArray>(nib->contents()->objectForKey("objects"));
    const std::string cellName = cellLoaderName(stem, suffix);
    if (!cellName.empty()) {
        bool found = false;
        for (unsigned i = 0; objects && i < objects->count(); ++i) {
            auto* d = NSCast<NSDictionary>(objects->objectAtIndex(i));
            auto* cls = NSClassFromString(d && NSCast<NSString>(d->objectForKey("class"))
                                              ? NSCast<NSString>(d->objectForKey("class"))->string()
                                              : std::string());
            if (!cls || !cls->isSubclassOf(UITableViewCell::staticClass())) continue;
            found = true;
            auto* id = NSCast<NSString>(d->objectForKey("reuseIdentifier"));
            const std::string actual = id ? id->string() : std::string();
            if (actual != cellName)
                problems.push_back(path + ": the cell's reuse identifier is \"" + actual + "\", not \"" + cellName +
                                   "\", the name it is loaded by");
        }
        if (!found) problems.push_back(path + ": a cell layout without a cell");
    }

    if (auto it = outlets.find(stem); it != outlets.end()) {
        auto* list = NSCast<NSArray>(nib->contents()->objectForKey("outlets"));
        for (const std::string& wanted : it->second) {
            bool connected = false;
            for (unsigned i = 0; list && i < list->count(); ++i) {
                auto* d = NSCast<NSDictionary>(list->objectAtIndex(i));
                auto* from = d ? NSCast<NSString>(d->objectForKey("from")) : nullptr;
                auto* prop = d ? NSCast<NSString>(d->objectForKey("property")) : nullptr;
                connected = connected || (from && prop && from->string() == "owner" && prop->string() == wanted);
            }
            if (!connected) problems.push_back(path + ": the owner's outlet \"" + wanted + "\" is not connected");
        }
    }
    return problems;
}
