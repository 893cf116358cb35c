#pragma once
// Resource paths: bundle lookup and the double-resolution ("-hd") variants
// used at content scale 2, the cache key without the suffix, and whole-file
// reading.
#include <string>

class CCFileUtils {
public:
    CCFileUtils() = delete;

    // An absolute path is kept; a relative one is looked up in the main bundle
    // (last component as the name, the rest as the folder) and kept as it is
    // when the bundle lacks it. The result then goes through
    // getDoubleResolutionImage. Asserts "CCFileUtils: Invalid path" for an
    // empty path.
    static std::string fullPathFromRelativePath(const std::string& relPath);

    // At effective content scale exactly 2: "b.png" -> "b-hd.png",
    // "a.pvr.ccz" -> "a-hd.pvr.ccz", "s.pvr.gz" -> "s-hd.pvr.gz" when that file
    // exists; a name already carrying "-hd" and any other scale keep the path.
    static std::string getDoubleResolutionImage(const std::string& path);
};

// At effective content scale exactly 2, removes every "-hd" from the last path
// component ("dir/b-hd.png" -> "dir/b.png"); otherwise the path is kept.
// Textures are cached under this key.
std::string removeHDSuffixFromPath(const std::string& path);

// Reads the whole file into a new malloc'd buffer (*out; the caller frees it)
// and answers its length. -1 with *out = nullptr when the file cannot be opened
// or read in full, or is over 2 GB. Asserts that `out` is given.
int ccLoadFileIntoMemory(const char* filename, unsigned char** out);
