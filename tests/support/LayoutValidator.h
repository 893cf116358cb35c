#pragma once
// Checks the layout files of a folder the way the screens use them: each
// parses and loads without an owner (classes, properties, outlets and
// selectors registered), each cell's reuse identifier is the name the cell
// loader asks for, and what the code reads from it is there: the owner's
// outlets, the outlets of the objects the loader hands out, the views the
// code finds by tag and the classes it asks the layout for. Every picture a
// layout names is in its folder: the view layer leaves a view without a
// picture it cannot find, so a wrong name shows only as a hole on the screen.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSClass.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"
#include "UIKit/UINib.h"
#include "UIKit/UITableViewCell.h"

// "LAYOUT WANTED ..." lines; "#" comments. Each WANTED is one of
//   owner.OUTLET   the owner's outlet is connected
//   CLASS.OUTLET   an object of that class in the layout has the outlet connected
//   CLASS#TAG      a view of that class (or a subclass) has the tag
//   CLASS          a top-level object is of that class (or a subclass)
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

namespace layout_validator {
inline std::string stringIn(NSDictionary* d, const char* key) {
    auto* v = d ? NSCast<NSString>(d->objectForKey(key)) : nullptr;
    return v ? v->string() : std::string();
}

// Every object of the layout, subviews included, depth first.
inline void eachObject(NSArray* objects, const std::function<void(NSDictionary*, bool topLevel)>& visit,
                       bool topLevel = true) {
    for (unsigned i = 0; objects && i < objects->count(); ++i) {
        auto* d = NSCast<NSDictionary>(objects->objectAtIndex(i));
        if (!d) continue;
        visit(d, topLevel);
        eachObject(NSCast<NSArray>(d->objectForKey("subviews")), visit, false);
    }
}

// Each picture a layout names (any property whose key holds "image", at any
// depth) that is in `folder` neither as named nor as its "@2x" twin.
inline void missingPictures(NSObject* value, const std::string& key, const std::string& folder,
                            std::vector<std::string>& missing) {
    if (auto* d = NSCast<NSDictionary>(value)) {
        for (const std::string& k : d->allKeys()) missingPictures(d->objectForKey(k), k, folder, missing);
    } else if (auto* a = NSCast<NSArray>(value)) {
        for (unsigned i = 0; i < a->count(); ++i) missingPictures(a->objectAtIndex(i), key, folder, missing);
    } else if (auto* s = NSCast<NSString>(value)) {
        std::string lower = key;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        const std::string& name = s->string();
        if (lower.find("image") == std::string::npos || name.empty()) return;
        const size_t dot = name.rfind('.');
        const std::string twin = dot == std::string::npos ? name + "@2x" : name.substr(0, dot) + "@2x" + name.substr(dot);
        namespace fs = std::filesystem;
        if (!fs::exists(fs::path(folder) / name) && !fs::exists(fs::path(folder) / twin))
            missing.push_back("property \"" + key + "\" names the picture \"" + name + "\", which is not in the layout's folder");
    }
}

inline bool isKind(const std::string& className, const std::string& wanted) {
    const NSClass* cls = NSClassFromString(className);
    const NSClass* base = NSClassFromString(wanted);
    return cls && base && cls->isSubclassOf(base);
}
}  // namespace layout_validator

// What the layout lacks of one entry of the list; "" when it is there.
inline std::string layoutLacks(NSDictionary* contents, const std::string& wanted) {
    using namespace layout_validator;
    auto* objects = NSCast<NSArray>(contents->objectForKey("objects"));
    const size_t dot = wanted.find('.'), hash = wanted.find('#');
    if (dot != std::string::npos) {
        const std::string from = wanted.substr(0, dot), property = wanted.substr(dot + 1);
        // The ids of the objects the outlet may come from.
        std::vector<std::string> ids;
        if (from == "owner") ids.push_back("owner");
        eachObject(objects, [&](NSDictionary* d, bool) {
            if (stringIn(d, "class") == from) ids.push_back(stringIn(d, "id"));
        });
        if (ids.empty()) return "no object of class " + from + " for the outlet \"" + property + "\"";
        auto* list = NSCast<NSArray>(contents->objectForKey("outlets"));
        for (unsigned i = 0; list && i < list->count(); ++i) {
            auto* d = NSCast<NSDictionary>(list->objectAtIndex(i));
            if (stringIn(d, "property") == property &&
                std::find(ids.begin(), ids.end(), stringIn(d, "from")) != ids.end())
                return {};
        }
        return from == "owner" ? "the owner's outlet \"" + property + "\" is not connected"
                               : "the outlet \"" + property + "\" of " + from + " is not connected";
    }
    if (hash != std::string::npos) {
        const std::string cls = wanted.substr(0, hash), tag = wanted.substr(hash + 1);
        bool found = false;
        eachObject(objects, [&](NSDictionary* d, bool) {
            auto* properties = NSCast<NSDictionary>(d->objectForKey("properties"));
            auto* value = properties ? NSCast<NSNumber>(properties->objectForKey("tag")) : nullptr;
            found = found || (value && std::to_string(value->intValue()) == tag && isKind(stringIn(d, "class"), cls));
        });
        return found ? std::string() : "no " + cls + " with tag " + tag;
    }
    bool found = false;
    eachObject(objects, [&](NSDictionary* d, bool topLevel) {
        found = found || (topLevel && isKind(stringIn(d, "class"), wanted));
    });
    return found ? std::string() : "no top-level object of class " + wanted;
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
    std::vector<std::string> missing;
    layout_validator::missingPictures(nib->contents(), "", std::filesystem::path(path).parent_path().string(), missing);
    for (const std::string& m : missing) problems.push_back(path + ": " + m);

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
        for (const std::string& wanted : it->second) {
            const std::string problem = layoutLacks(nib->contents(), wanted);
            if (!problem.empty()) problems.push_back(path + ": " + problem);
        }
    }
    return problems;
}
