/*
 * Turns resource names into file paths and back into suffix-free names, and reads files whole.
 * fullPathFromRelativePath settles the location first and then lets getDoubleResolutionImage swap
 * in the "-hd" sibling if it is on disk; removeHDSuffixFromPath reverses that on the name alone,
 * without touching the disk. Both suffix steps depend on the current content scale, so the same
 * path can give different answers once the scale changes. ccLoadFileIntoMemory resolves nothing
 * and opens exactly the name it is given.
 */
#include "CCFileUtils.h"

#include <cstdio>
#include <cstdlib>
#include <climits>
#include <filesystem>

#include <sys/stat.h>

#include "Foundation/NSBundle.h"
#include "Foundation/NSException.h"
#include "ccContentScale.h"

namespace {

const char* const kHDSuffix = "-hd";

// Splitting paths by the platform's string rules: the extension belongs to the
// last component only, and a leading dot does not start one.
std::string::size_type lastSlash(const std::string& path) { return path.rfind('/'); }

std::string lastPathComponent(const std::string& path) {
    auto slash = lastSlash(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string deletingLastPathComponent(const std::string& path) {
    auto slash = lastSlash(path);
    if (slash == std::string::npos) return {};
    // The root keeps its slash, since an empty result stands for a path with no folder.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string::size_type extensionDot(const std::string& path) {
    auto slash = lastSlash(path);
    auto start = slash == std::string::npos ? 0 : slash + 1;
    auto dot = path.rfind('.');
    // A dot at or before the start of the name is no extension: in "dir/.png" both are 4, and in
    // "a.b/c" the dot at 1 lies in the folder.
    if (dot == std::string::npos || dot <= start) return std::string::npos;
    return dot;
}

std::string pathExtension(const std::string& path) {
    auto dot = extensionDot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string deletingPathExtension(const std::string& path) {
    auto dot = extensionDot(path);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

bool isContentScale2() { return effectiveContentScaleFactor() == 2.0f; }

}  // namespace

std::string CCFileUtils::fullPathFromRelativePath(const std::string& relPath) {
    NSAssert(!relPath.empty(), "CCFileUtils: Invalid path");

    std::string fullPath;
    if (relPath[0] == '/') {
        fullPath = relPath;
    } else {
        fullPath = NSBundle::mainBundle()->pathForResource(lastPathComponent(relPath), "",
                                                           deletingLastPathComponent(relPath));
        if (fullPath.empty()) fullPath = relPath;
    }
    return getDoubleResolutionImage(fullPath);
}

std::string CCFileUtils::getDoubleResolutionImage(const std::string& path) {
    if (!isContentScale2()) return path;

    std::string base = deletingPathExtension(path);
    std::string extension = pathExtension(path);
    // Only the file name is searched, so a folder such as "x-hd/" does not stop the lookup.
    if (lastPathComponent(base).find(kHDSuffix) != std::string::npos) return path;

    // Compressed files keep their inner extension, when they have one, after
    // the suffix ("a.pvr.ccz" gives "a-hd.pvr.ccz", "font.gz" gives "font-hd.gz").
    if ((extension == "ccz" || extension == "gz") && !pathExtension(base).empty()) {
        // The inner extension has to be joined before base is cut, because it is read from base.
        extension = pathExtension(base) + "." + extension;
        base = deletingPathExtension(base);
    }

    std::string candidate = base + kHDSuffix;
    if (!extension.empty()) candidate += "." + extension;

    // With an error code, a failed check counts as absent instead of throwing, and the plain path
    // is used.
    std::error_code ec;
    return std::filesystem::exists(candidate, ec) ? candidate : path;
}

std::string removeHDSuffixFromPath(const std::string& path) {
    if (!isContentScale2()) return path;
    std::string name = lastPathComponent(path);
    if (name.find(kHDSuffix) == std::string::npos) return path;

    // Searching resumes where the suffix was cut, so adjacent ones go too: "b-hd-hd.png" becomes
    // "b.png".
    for (auto at = name.find(kHDSuffix); at != std::string::npos; at = name.find(kHDSuffix, at))
        name.erase(at, std::char_traits<char>::length(kHDSuffix));

    std::string dir = deletingLastPathComponent(path);
    if (dir.empty()) return name;
    if (dir == "/") return "/" + name;
    return dir + "/" + name;
}

int ccLoadFileIntoMemory(const char* filename, unsigned char** out) {
    NSAssert(out != nullptr, "ccLoadFileIntoMemory: invalid 'out' parameter");
    *out = nullptr;
    if (!filename) return -1;

    FILE* f = std::fopen(filename, "rb");
    if (!f) return -1;
    // A folder opens like a file on this system; it has no contents to give.
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return -1;
    }

    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    // The length is returned as an int, so larger files are refused before memory is allocated.
    if (size < 0 || size > INT_MAX || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return -1;
    }

    // Never a null buffer for a readable file, even an empty one.
    auto* buffer = static_cast<unsigned char*>(std::malloc(size ? size_t(size) : 1));
    if (!buffer) {
        std::fclose(f);
        return -1;
    }
    const size_t read = std::fread(buffer, 1, size_t(size), f);
    // A file that shrank since it was measured gives a short read and counts as a failure; an
    // empty one reads 0 of 0 bytes and passes.
    const bool failed = read != size_t(size) || std::ferror(f);
    std::fclose(f);
    if (failed) {
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(size);
}
