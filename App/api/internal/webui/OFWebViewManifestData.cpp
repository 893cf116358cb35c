/*
 * Turns manifest text into items keyed by path and a set of the paths marked global.
 * populateWithData walks the body line by line and remembers the last accepted item, to which the
 * "-" lines after it attach. A line it can't use is logged and skipped, so the rest still loads.
 * It adds to what is already held; init is what empties both containers.
 */
#include "OFWebViewManifestData.h"

#include "OFLogging.h"
#include "OFZipArchive.h"

NS_IMPLEMENT_CLASS(OFWebViewManifestData, NSObject)

namespace {
// Spaces and tabs only: a carriage return stays part of the line.
std::string_view trimmedManifestLine(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}
}  // namespace

bool OFWebViewManifestData::init() {
    objects_.clear();
    globalObjects_.clear();
    return true;
}

bool OFWebViewManifestData::isSafePath(const std::string& path) {
    return !OFZipArchive::safeEntryPath(path).empty();
}

OFWebViewManifestItem* OFWebViewManifestData::itemForPath(const std::string& path) const {
    auto it = objects_.find(path);
    return it == objects_.end() ? nullptr : it->second.get();
}

void OFWebViewManifestData::populateWithData(std::string_view body) {
    OFWebViewManifestItem* last = nullptr;
    std::size_t start = 0;
    // The bound includes size() and still ends: for "a b\n" (4 bytes) the last pass starts at 4,
    // finds an empty line and moves start to 5.
    while (start <= body.size()) {
        std::size_t end = body.find('\n', start);
        if (end == std::string_view::npos) end = body.size();
        std::string_view raw = body.substr(start, end - start);
        start = end + 1;
        std::string_view line = trimmedManifestLine(raw);
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '-') {
            if (!last) {
                OFLog(kOFLogRankDiagnostic, "Manifest syntax error: dependency without an item: %s", std::string(raw));
                continue;
            }
            // Trimmed again after the dash, so "-a.css" and "- a.css" give the same entry, and the
            // set drops repeats.
            last->dependentObjects().insert(std::string(trimmedManifestLine(line.substr(1))));
            continue;
        }
        bool global = line[0] == '@';
        std::string_view rest = global ? line.substr(1) : line;
        std::size_t space = rest.find(' ');
        // Exactly one space is accepted: "a.html 12" splits, while "a.html  12" with two spaces
        // and "a.html 12 x" are refused.
        bool twoParts = space != std::string_view::npos && rest.find(' ', space + 1) == std::string_view::npos;
        std::string path, hash;
        if (twoParts) {
            path = std::string(rest.substr(0, space));
            hash = std::string(rest.substr(space + 1));
        }
        if (!twoParts || !isSafePath(path)) {
            OFLog(kOFLogRankDiagnostic, "Manifest sytax error %s:", std::string(raw));
            continue;
        }
        OFWebViewManifestItem* item = NSMake<OFWebViewManifestItem>([&](auto* i) { return i->initWithPath(path, hash); });
        // A path listed twice keeps the later item; the earlier one goes, along with its
        // dependencies.
        objects_[path] = Ref<OFWebViewManifestItem>::adopt(item);
        if (global) globalObjects_.insert(path);
        last = item;
    }
}
