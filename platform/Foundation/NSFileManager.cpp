/*
 * Answers questions about paths and changes the file tree through std::filesystem and POSIX calls.
 * The std::filesystem calls take an error_code, so a disk error comes back as a result instead of
 * an exception. Moving and copying share the helpers below: itemExists guards source and target,
 * and copyTree makes the copy and clears away a failed one. Whole-file contents are left to
 * NSFileIO. The methods keep no state in the object, so no order of calls is needed.
 */
#include "Foundation/NSFileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "Foundation/NSFileIO.h"

NS_IMPLEMENT_CLASS(NSFileManager, NSObject)

namespace fs = std::filesystem;

namespace {

// Something exists at the path itself (a dangling link counts).
bool itemExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(fs::symlink_status(path, ec));
}

// True when `inner` is `outer` or lies inside it, after resolving links.
bool isWithin(const std::string& inner, const std::string& outer) {
    std::error_code ec;
    const fs::path o = fs::weakly_canonical(outer, ec);
    if (ec) return false;
    // The target of a copy need not exist yet: weakly_canonical resolves the part that exists and
    // keeps the rest as written.
    const fs::path i = fs::weakly_canonical(inner, ec);
    if (ec) return false;
    auto oi = o.begin(), ii = i.begin();
    for (; oi != o.end(); ++oi, ++ii) {
        if (oi->empty()) continue;  // a trailing separator
        // Whole components are compared, not characters: "/a/b/c" is inside "/a/b", but "/a/bc" is
        // not.
        if (ii == i.end() || *oi != *ii) return false;
    }
    return true;
}

// Links are copied as links, not followed. The caller must first make sure nothing exists at `to`,
// because a failure removes everything found there.
bool copyTree(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove_all(to, ignored);
        return false;
    }
    return true;
}

}  // namespace

NSFileManager* NSFileManager::defaultManager() {
    static NSFileManager* shared = new NSFileManager();
    return shared;
}

bool NSFileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) const {
    // Set before the early returns, so the caller reads false whenever the answer is false.
    if (isDirectory) *isDirectory = false;
    if (path.empty()) return false;
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return false;
    if (isDirectory) *isDirectory = fs::is_directory(st);
    return true;
}

bool NSFileManager::isReadableFileAtPath(const std::string& path) const {
    return !path.empty() && ::access(path.c_str(), R_OK) == 0;
}

bool NSFileManager::isWritableFileAtPath(const std::string& path) const {
    return !path.empty() && ::access(path.c_str(), W_OK) == 0;
}

bool NSFileManager::createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories) const {
    if (path.empty()) return false;
    std::error_code ec;
    if (withIntermediateDirectories) {
        fs::create_directories(path, ec);
        // create_directories answers false for a folder that was already there, so success is
        // judged by what stands at the path afterwards.
        return !ec && fs::is_directory(path, ec);
    }
    // create_directory answers false for a folder that was already there.
    return fs::create_directory(path, ec) && !ec;
}

bool NSFileManager::removeItemAtPath(const std::string& path) const {
    if (!itemExists(path)) return false;
    std::error_code ec;
    const auto removed = fs::remove_all(path, ec);
    // remove_all counts the items it removed and gives the largest value, -1 converted, on error.
    return !ec && removed != static_cast<std::uintmax_t>(-1) && removed > 0;
}

bool NSFileManager::moveItemAtPath(const std::string& path, const std::string& toPath) const {
    if (!itemExists(path) || toPath.empty()) return false;
    // The kernel checks and renames in one step. An existing target gives EEXIST, which passes
    // both tests below and ends in false.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, toPath.c_str(), RENAME_NOREPLACE) == 0) return true;
    int err = errno;
    // EINVAL also comes from moving a folder into itself; the plain rename then fails the same way
    // and the answer is still false.
    if (err == EINVAL || err == ENOSYS) {
        // The file system cannot refuse a replacement itself; check first.
        if (itemExists(toPath)) return false;
        if (std::rename(path.c_str(), toPath.c_str()) == 0) return true;
        err = errno;
    }
    if (err != EXDEV) return false;
    // Another file system: copy, then remove the original. When the original
    // cannot be removed, the copy goes, so the item is in one place only.
    if (itemExists(toPath) || !copyTree(path, toPath)) return false;
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove_all(toPath, ignored);
        return false;
    }
    return true;
}

bool NSFileManager::copyItemAtPath(const std::string& path, const std::string& toPath) const {
    if (!itemExists(path) || toPath.empty() || itemExists(toPath)) return false;
    // Copying a folder into itself would never end.
    if (isWithin(toPath, path)) return false;
    return copyTree(path, toPath);
}

std::vector<std::string> NSFileManager::contentsOfDirectoryAtPath(const std::string& path, bool* ok) const {
    std::vector<std::string> names;
    if (ok) *ok = false;
    if (path.empty()) return names;
    std::error_code ec;
    fs::directory_iterator it(path, ec), end;
    // increment(ec) is used because ++ would throw. A folder that cannot be opened skips the loop
    // with `ec` set, and an error midway discards the names gathered so far.
    for (; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename().string());
    if (ec) {
        names.clear();
        return names;
    }
    std::sort(names.begin(), names.end());
    if (ok) *ok = true;
    return names;
}

uint64_t NSFileManager::fileSizeAtPath(const std::string& path, bool* ok) const {
    if (ok) *ok = false;
    if (path.empty()) return 0;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return 0;
    if (ok) *ok = true;
    return size;
}

double NSFileManager::modificationDateAtPath(const std::string& path, bool* ok) const {
    if (ok) *ok = false;
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return 0;
    if (ok) *ok = true;
    // 10 s and 500000000 ns give 10.5. For present-day times a double resolves about a quarter of
    // a microsecond, so closer times can compare equal.
    return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
}

bool NSFileManager::contentsAtPath(const std::string& path, std::string& out) const {
    out.clear();
    // The default limit of NSReadWholeFile applies: a file over 2^30 bytes gives false and an
    // empty `out`.
    return !path.empty() && NSReadWholeFile(path, out);
}

bool NSFileManager::createFileAtPath(const std::string& path, const std::string& bytes) const {
    // The default mode applies, so the file ends up 0644 even when it replaces one with another
    // mode.
    return !path.empty() && NSWriteFileAtomically(path, bytes.data(), bytes.size());
}
