#pragma once
// Where tests find their fixtures and make scratch folders.
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>

inline std::string fixturePath(const std::string& name) {
    return std::string(BIRD_SOURCE_DIR) + "/tests/fixtures/" + name;
}

// Every scratch folder alive in the process, so that a test program that
// ends without unwinding (a signal, a sanitizer report, exit() inside a test)
// still removes them: the test main's handlers read this table. Fixed slots
// written before they are published, because a signal handler may read them
// at any moment and must neither lock nor allocate.
class ScratchRegistry {
public:
    static constexpr int kSlots = 256;
    static constexpr std::size_t kPathLength = 1024;
    struct Slot {
        std::atomic<pid_t> owner{0};  // the process that made the folder; 0 when free, -1 while filled in
        bool atExit = true;           // also removed by exit() (the scratch home only on a crash)
        char path[kPathLength];
    };
    static Slot* slots() {
        static Slot table[kSlots];
        return table;
    }
    // The slot taken, or -1 when the table is full or the path too long.
    static int add(const std::string& path, bool atExit = true) {
        if (path.empty() || path.size() >= kPathLength) return -1;
        for (int i = 0; i < kSlots; ++i) {
            pid_t free = 0;
            Slot& s = slots()[i];
            if (!s.owner.compare_exchange_strong(free, -1)) continue;
            std::memcpy(s.path, path.c_str(), path.size() + 1);
            s.atExit = atExit;
            s.owner.store(getpid(), std::memory_order_release);
            return i;
        }
        return -1;
    }
    static void remove(int slot) {
        if (slot >= 0 && slot < kSlots) slots()[slot].owner.store(0, std::memory_order_release);
    }
};

// A fresh empty folder under the system's temporary folder, removed when it
// goes (and by the test main when the program ends before that).
class ScratchDir {
public:
    explicit ScratchDir(bool removeAtExit = true) {
        std::string templ = (std::filesystem::temp_directory_path() / "birdtest-XXXXXX").string();
        path_ = mkdtemp(templ.data()) ? templ : std::string();
        slot_ = ScratchRegistry::add(path_, removeAtExit);
    }
    // A thread or child still finishing its writes can put a file back while
    // the folder is being emptied: try again for a while, and when it still
    // stands, leave it registered for the program's end to remove.
    ~ScratchDir() {
        if (path_.empty()) return;
        for (int attempt = 0; attempt < 50; ++attempt) {
            std::error_code ec;
            std::filesystem::remove_all(path_, ec);
            if (!std::filesystem::exists(path_, ec) && !ec) {
                ScratchRegistry::remove(slot_);
                return;
            }
            usleep(20000);
        }
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    int slot_ = -1;
};
