#pragma once
// One scratch folder per fuzz process, under the system's temporary folder
// (TMPDIR when set), removed when the process exits.
#include <stdlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

inline const char* fuzzScratchDir(const char* name) {
    // The name is kept in a plain array, which outlives the exit handlers.
    static char path[PATH_MAX];
    static const bool made = [name] {
        const std::string templ =
            (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
        if (templ.size() >= sizeof path) std::abort();
        std::strcpy(path, templ.c_str());
        if (!mkdtemp(path)) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        });
        return true;
    }();
    (void)made;
    return path;
}
