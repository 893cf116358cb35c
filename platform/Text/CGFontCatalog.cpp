/*
 * Turns a font name into a file path, and the path into a loaded font, through one catalogue
 * shared by the process. fontNamed first calls pathForFontName, which looks at the registered
 * names and then lets resolve search the disk. Loaded fonts are keyed by path, not by name, so two
 * names that lead to one file share one CGFont. A mutex guards the catalogue's containers; it is
 * not held while files are searched for or loaded, so two threads may load the same file at once.
 */
#include "Text/CGFontCatalog.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>

#include "Foundation/NSBundle.h"
#include "Foundation/NSLog.h"
#include "Foundation/Ref.h"
#include "Text/CGFont.h"

namespace {

// The phone's font names and the DejaVu face that stands in for each.
const std::map<std::string, std::string>& standIns() {
    static const std::map<std::string, std::string> table = {
        {"Helvetica", "DejaVuSans"},
        {"Helvetica-Bold", "DejaVuSans-Bold"},
        {"Helvetica-Oblique", "DejaVuSans-Oblique"},
        {"Helvetica-BoldOblique", "DejaVuSans-BoldOblique"},
        {"Helvetica Neue", "DejaVuSans"},
        {"HelveticaNeue", "DejaVuSans"},
        {"HelveticaNeue-Bold", "DejaVuSans-Bold"},
        {"Arial", "DejaVuSans"},
        {"ArialMT", "DejaVuSans"},
        {"Arial-BoldMT", "DejaVuSans-Bold"},
        {"Arial Rounded MT Bold", "DejaVuSans-Bold"},
        {"Marker Felt", "DejaVuSansCondensed-Bold"},
        {"MarkerFelt-Thin", "DejaVuSansCondensed"},
        {"MarkerFelt-Wide", "DejaVuSansCondensed-Bold"},
        {"Georgia", "DejaVuSerif"},
        {"Times New Roman", "DejaVuSerif"},
        {"TimesNewRomanPSMT", "DejaVuSerif"},
        {"Courier", "DejaVuSansMono"},
        {"Courier New", "DejaVuSansMono"},
        {"CourierNewPSMT", "DejaVuSansMono"},
        {"Verdana", "DejaVuSans"},
        {"Trebuchet MS", "DejaVuSans"},
        {"American Typewriter", "DejaVuSerifCondensed"},
    };
    return table;
}

// Helvetica and the system fonts drawn with Liberation Sans, whose advance
// widths match the phone's face, so that texts laid out for fixed widths fit
// as they do there. DejaVu (above) stays the fallback when it is missing.
const std::map<std::string, std::string>& metricCompatible() {
    static const std::map<std::string, std::string> table = {
        {"Helvetica", "LiberationSans-Regular"},
        {"Helvetica-Bold", "LiberationSans-Bold"},
        {"Helvetica-Oblique", "LiberationSans-Italic"},
        {"Helvetica-BoldOblique", "LiberationSans-BoldItalic"},
    };
    return table;
}

bool isFile(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a font file counts, while a folder of that name
    // does not.
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Lets a spaced name reach its file: "DejaVu Sans Mono" becomes "DejaVuSansMono".
std::string withoutSpaces(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

struct Catalog {
    std::mutex lock;
    std::map<std::string, std::string> registered;   // name -> path
    std::map<std::string, Ref<CGFont>> loaded;        // path -> font
    std::set<std::string> damaged;                    // paths that did not load, reported once
};

Catalog& catalog() {
    static Catalog* c = new Catalog();  // lives to the end: fonts may be drawn at exit
    return *c;
}

std::string resolve(const std::string& name) {
    // A slash would let the name point outside the folders searched here. Registered names are
    // looked up before this call, so they may contain one.
    if (name.empty() || name.find('/') != std::string::npos) return "";
    if (NSBundle* bundle = NSBundle::mainBundle()) {
        std::string path = bundle->pathForResource(name, "ttf");
        if (path.empty()) path = bundle->pathForResource(name, "ttf", "fonts");
        if (!path.empty()) return path;
    }
    // A missing file is no failure here: "Helvetica-Bold" tries LiberationSans-Bold.ttf and then
    // goes on to DejaVuSans-Bold.ttf below.
    if (auto m = metricCompatible().find(name); m != metricCompatible().end()) {
        const std::string path = CGFontCatalog::metricCompatibleFontDirectory() + "/" + m->second + ".ttf";
        if (isFile(path)) return path;
    }
    const std::string dir = CGFontCatalog::systemFontDirectory();
    auto it = standIns().find(name);
    const std::string stem = it != standIns().end() ? it->second : withoutSpaces(name);
    const std::string path = dir + "/" + stem + ".ttf";
    return isFile(path) ? path : "";
}

}  // namespace

std::string CGFontCatalog::systemFontDirectory() {
    // A variable that is set but empty counts as unset; otherwise paths would start at the root
    // folder.
    if (const char* dir = std::getenv("BIRD_FONT_DIR"); dir && *dir) return dir;
    return "/usr/share/fonts/truetype/dejavu";
}

std::string CGFontCatalog::metricCompatibleFontDirectory() {
    if (const char* dir = std::getenv("BIRD_LIBERATION_FONT_DIR"); dir && *dir) return dir;
    return "/usr/share/fonts/truetype/liberation2";
}

std::string CGFontCatalog::pathForFontName(const std::string& name) {
    {
        // The lock covers just the table lookup and is dropped before resolve touches the disk. It
        // is not recursive, so a caller must not hold it already.
        Catalog& c = catalog();
        std::lock_guard<std::mutex> guard(c.lock);
        if (auto it = c.registered.find(name); it != c.registered.end()) return it->second;
    }
    return resolve(name);
}

bool CGFontCatalog::registerFontFile(const std::string& name, const std::string& path) {
    CGDataProviderRef provider = CGDataProviderCreateWithFilename(path);
    Ref<CGFont> font = Ref<CGFont>::adopt(CGFontCreateWithDataProvider(provider));
    CGDataProviderRelease(provider);
    // The file is loaded before the tables are touched, so a bad file leaves an earlier
    // registration of the name in place.
    if (!font) return false;
    Catalog& c = catalog();
    std::lock_guard<std::mutex> guard(c.lock);
    c.registered[name] = path;
    c.loaded[path] = font;
    return true;
}

CGFont* CGFontCatalog::fontNamed(const std::string& name) {
    // Takes and drops the lock itself, so it has to come before the guard below.
    const std::string path = pathForFontName(name);
    if (path.empty()) return nullptr;
    Catalog& c = catalog();
    {
        std::lock_guard<std::mutex> guard(c.lock);
        if (auto it = c.loaded.find(path); it != c.loaded.end()) return it->second.get();
    }
    CGDataProviderRef provider = CGDataProviderCreateWithFilename(path);
    Ref<CGFont> font = Ref<CGFont>::adopt(CGFontCreateWithDataProvider(provider));
    CGDataProviderRelease(provider);
    std::lock_guard<std::mutex> guard(c.lock);
    // The failure itself is not remembered: a later call for this path tries the file again, and
    // just the log line is held back.
    if (!font) {
        // Named once: the text falls back to another face, so it would otherwise pass unseen.
        if (c.damaged.insert(path).second)
            NSLog("CGFontCatalog: the font file %s for \"%s\" is damaged: it does not load", path, name);
        return nullptr;
    }
    // If another thread stored this path while the file was loading, emplace keeps that entry. The
    // font loaded here is then let go, and both callers get the same pointer.
    auto [it, inserted] = c.loaded.emplace(path, font);
    return it->second.get();
}
