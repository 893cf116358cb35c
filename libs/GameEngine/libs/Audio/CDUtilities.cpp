/*
 * Resolves sound paths against the main bundle, falling back to the given path.
 */
#include "CDUtilities.h"

#include "Foundation/NSBundle.h"

std::string CDUtilities::fullPathFromRelativePath(const std::string& path) {
    if (path.empty()) return path;
    if (path.front() == '/') return path;
    std::string directory, name = path;
    // "sfx/ui/tap.wav" gives directory "sfx/ui" and name "tap.wav"; the extension stays in the
    // name, so the type argument is empty.
    if (auto slash = path.rfind('/'); slash != std::string::npos) {
        directory = path.substr(0, slash);
        name = path.substr(slash + 1);
    }
    std::string found = NSBundle::mainBundle()->pathForResource(name, "", directory);
    return found.empty() ? path : found;
}
