#include "Foundation/NSFileIO.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace {
bool isTemporaryAlphabet(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether `entry` is the name of one of `base`'s temporary copies: "BASE.XXXXXX.tmp",
// or "BASE.XXXXXX" as earlier versions named them. A six-letter lowercase suffix
// (".backup") is left alone in the old form: it is a word, not a random name.
bool isTemporaryName(const std::string& entry, const std::string& base) {
    if (entry.size() < base.size() + 7 || entry.compare(0, base.size(), base) != 0 || entry[base.size()] != '.')
        return false;
    const std::string rest = entry.substr(base.size() + 1);
    if (rest.size() != 6 && !(rest.size() == 10 && rest.compare(6, 4, ".tmp") == 0)) return false;
    bool lowercaseWord = true;
    for (int i = 0; i < 6; ++i) {
        if (!isTemporaryAlphabet(rest[i])) return false;
        lowercaseWord = lowercaseWord && rest[i] >= 'a' && rest[i] <= 'z';
    }
    return rest.size() == 10 || !lowercaseWord;
}
}  // namespace

void NSRemoveStaleTemporaryFiles(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty()) return;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (!isTemporaryName(name, base)) continue;
        const std::string full = folder + "/" + name;
        // A writer holds a lock on its temporary copy until it is renamed: a
        // copy nobody holds was left by a process killed inside a save.
        const int fd = ::open(full.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(full.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

bool NSReadWholeFile(const std::string& path, std::string& out, std::size_t maxBytes) {
    out.clear();
    {
        // Stale copies are only left by earlier runs, so one look per file and run is enough.
        // Never destroyed: a detached worker may still read files while the process exits.
        static std::mutex* mutex = new std::mutex;
        static std::set<std::string>* looked = new std::set<std::string>;
        std::unique_lock lock(*mutex);
        if (looked->insert(path).second) {
            lock.unlock();
            NSRemoveStaleTemporaryFiles(path);
        }
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = true;
    char buf[65536];
    for (;;) {
        std::size_t n = std::fread(buf, 1, sizeof buf, f);
        if (n > 0) {
            if (out.size() + n > maxBytes) {
                ok = false;
                break;
            }
            out.append(buf, n);
        }
        if (n < sizeof buf) {
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    if (!ok) out.clear();
    return ok;
}

namespace {
bool writeAll(int fd, const void* bytes, std::size_t length) {
    const char* p = static_cast<const char*>(bytes);
    while (length > 0) {
        ssize_t n = ::write(fd, p, length);
        if (n < 0) return false;
        p += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

bool NSWriteFileAtomically(const std::string& path, const void* bytes, std::size_t length, unsigned mode) {
    NSRemoveStaleTemporaryFiles(path);
    std::string temp = path + ".XXXXXX.tmp";
    int fd = ::mkstemps(temp.data(), 4);
    if (fd < 0) return false;
    // Held until the copy is renamed or removed, so that a cleaner in another
    // process or thread tells this copy from a stale one.
    ::flock(fd, LOCK_EX);
    bool ok = writeAll(fd, bytes, length) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::chmod(temp.c_str(), static_cast<mode_t>(mode)) == 0 && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        const int why = errno;  // the caller reports the write's reason, not the clean-up's
        ::unlink(temp.c_str());
        errno = why;
    }
    return ok;
}

bool NSWriteFile(const std::string& path, const void* bytes, std::size_t length) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool ok = writeAll(fd, bytes, length);
    return (::close(fd) == 0) && ok;
}
