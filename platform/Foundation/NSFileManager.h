#pragma once
// The file manager: existence tests, folders, moving, copying, removing and
// whole-file contents. Every call reports failure through its result and
// never throws.
#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"

class NSFileManager : public NSObject {
    NS_CLASS(NSFileManager, NSObject)

    // The shared manager; it lives for the whole run and is safe to use from any thread.
    static NSFileManager* defaultManager();

    // True when something exists at `path`, following symbolic links (a
    // dangling link does not exist). `isDirectory` receives whether it is a folder.
    bool fileExistsAtPath(const std::string& path, bool* isDirectory = nullptr) const;
    bool isReadableFileAtPath(const std::string& path) const;
    bool isWritableFileAtPath(const std::string& path) const;

    // Without intermediates, the parent must exist and nothing may exist at
    // `path`. With them, missing parents are made and an existing folder is
    // success. Anything that is not a folder in the way is failure.
    bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories) const;
    // Removes a file, a link (not its target) or a folder with everything in
    // it. False when nothing was there or something could not be removed.
    bool removeItemAtPath(const std::string& path) const;
    // Both refuse to replace anything already at `toPath`. A move across file
    // systems copies and then removes the source; a copy that fails partway
    // removes what it made.
    bool moveItemAtPath(const std::string& path, const std::string& toPath) const;
    bool copyItemAtPath(const std::string& path, const std::string& toPath) const;

    // The names in a folder (not "." or ".."), sorted bytewise. Empty, with
    // `ok` false, when it is not a readable folder.
    std::vector<std::string> contentsOfDirectoryAtPath(const std::string& path, bool* ok = nullptr) const;
    // Size in bytes of the file (following links); 0 with `ok` false when
    // there is no file.
    uint64_t fileSizeAtPath(const std::string& path, bool* ok = nullptr) const;
    // Last modification, in seconds since 1970 with fractions; 0 with `ok`
    // false when nothing is there.
    double modificationDateAtPath(const std::string& path, bool* ok = nullptr) const;

    // The whole file into `out`; false (and `out` empty) when it cannot be read.
    bool contentsAtPath(const std::string& path, std::string& out) const;
    // Writes `bytes` atomically, replacing any file there; the folder must exist.
    bool createFileAtPath(const std::string& path, const std::string& bytes) const;
};
