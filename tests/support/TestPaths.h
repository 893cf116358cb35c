#pragma once
// Where tests find their fixtures and make scratch folders.
#include <stdlib.h>

#include <filesystem>
#include <string>

inline std::string fixturePath(const std::string& name) {
    return std::string(BIRD_SOURCE_DIR) + "/tests/fixtures/" + name;
}

// A fresh empty folder under the system's temporary folder, removed when it goes.
class ScratchDir {
public:
    ScratchDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "birdtest-XXXXXX").string();
        path_ = mkdtemp(templ.data()) ? templ : std::string();
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
