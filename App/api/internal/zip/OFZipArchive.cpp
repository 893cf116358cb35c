/*
 * Unpacks and writes zip archives through two independent minizip handles, one for reading and one
 * for writing. Reading goes from UnzipOpenFile through UnzipFileTo, which passes each name through
 * safeEntryPath and checks the running totals against the bounds, to UnzipCloseFile. Writing goes
 * from CreateZipFile2 through addFileToZip to CloseZipFile2. Both sides share one password, which
 * closing either of them clears. Failures while unpacking are logged and passed to the delegate,
 * and files already written stay on disk.
 */
#include "OFZipArchive.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/NSFileManager.h"
#include "OFLogging.h"
#include "OFZipArchiveDelegate.h"

NS_IMPLEMENT_CLASS(OFZipArchive, NSObject)

namespace {
// The defaults are 1,048,576 entries and 1 GiB. They are atomic because archives on different
// threads may read them while they are set.
std::atomic<uint64_t> gMaxEntries{1u << 20};
std::atomic<uint64_t> gMaxBytes{1ull << 30};

unzFile reader(void* h) { return static_cast<unzFile>(h); }
zipFile writer(void* h) { return static_cast<zipFile>(h); }

// Seconds since 1970 of a calendar date read as UTC; -1 when out of range.
time_t utcSeconds(int year, int month, int day, int hour, int minute, int second) {
    if (month < 1 || month > 12 || day < 1 || day > NSDaysInMonth(year, month) || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return -1;
    NSDateFields f{year, month, day, hour, minute, second};
    // NSDate counts from 2001-01-01 UTC, which is 978307200 seconds after 1970. addFileToZip
    // subtracts the same number to go the other way.
    return static_cast<time_t>(NSDateSecondsFromFields(f) + 978307200);
}
}  // namespace

OFZipArchive::~OFZipArchive() {
    CloseZipFile2();
    UnzipCloseFile();
}

uint64_t OFZipArchive::maxUnzipEntries() { return gMaxEntries.load(); }
uint64_t OFZipArchive::maxUnzipBytes() { return gMaxBytes.load(); }
void OFZipArchive::setUnzipLimits(uint64_t entries, uint64_t bytes) {
    gMaxEntries = entries;
    gMaxBytes = bytes;
}

void OFZipArchive::setUnzipBounds(uint64_t entries, uint64_t bytes) {
    ownBounds_ = true;
    maxEntries_ = entries;
    maxBytes_ = bytes;
}
// A flag, not a zero value, marks the archive's own bounds, so a bound of 0 is a real one and
// refuses the first entry.
uint64_t OFZipArchive::unzipEntryBound() const { return ownBounds_ ? maxEntries_ : gMaxEntries.load(); }
uint64_t OFZipArchive::unzipByteBound() const { return ownBounds_ ? maxBytes_ : gMaxBytes.load(); }

std::string OFZipArchive::safeEntryPath(const std::string& name) {
    std::string path = name;
    // Backslashes are turned first, so that the checks below see one kind of separator: "a\..\b"
    // becomes "a/../b" and is refused.
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.empty() || path[0] == '/' || path.find('\0') != std::string::npos) return "";
    // "C:x" would be a drive to some readers of the same archive.
    if (path.size() >= 2 && path[1] == ':') return "";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // The whole component must be "..", so "a..b" and "..." pass while "x/.." does not.
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return "";
        start = end + 1;
    }
    return path;
}

void OFZipArchive::reportError(const std::string& message) {
    OFLog(kOFLogRankDiagnostic, "OFZipArchive: %s", message);
    // The delegate is held as a plain NSObject. One that is not an OFZipArchiveDelegate gives null
    // here and is treated as having no answer.
    auto* d = dynamic_cast<OFZipArchiveDelegate*>(delegate_.get());
    if (d && d->respondsToErrorMessage()) d->ErrorMessage(message);
}

bool OFZipArchive::shouldOverWrite(const std::string& path) {
    auto* d = dynamic_cast<OFZipArchiveDelegate*>(delegate_.get());
    if (!d || !d->respondsToOverWriteOperation()) return true;
    return d->OverWriteOperation(path);
}

// --- reading ---------------------------------------------------------------------

namespace {
// minizip will not open an archive without entries; such a file is still a
// zip archive, one that unpacks to nothing.
bool isEmptyArchive(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    // An end record is 22 bytes plus a comment whose 16-bit length is at most 65535, so this tail
    // is sure to hold it.
    unsigned char tail[22 + 65535];
    long size = (std::fseek(f, 0, SEEK_END) == 0) ? std::ftell(f) : -1;
    long want = std::min<long>(size, static_cast<long>(sizeof tail));
    bool empty = false;
    // The size test also catches the -1 of a failed seek or ftell.
    if (size >= 22 && std::fseek(f, size - want, SEEK_SET) == 0 &&
        std::fread(tail, 1, static_cast<std::size_t>(want), f) == static_cast<std::size_t>(want)) {
        // The end record: signature, then the entry counts at 8 and 10; its
        // comment runs to the end of the file.
        for (long at = want - 22; at >= 0 && !empty; --at) {
            const unsigned char* r = tail + at;
            if (r[0] != 'P' || r[1] != 'K' || r[2] != 5 || r[3] != 6) continue;
            unsigned comment = r[20] | (r[21] << 8);
            // Signature bytes may also occur inside a comment. The record counts only if its
            // comment length, stored low byte first, ends exactly at the end of the file.
            if (at + 22 + static_cast<long>(comment) != want) continue;
            // The file must be nothing but the record and its comment. Zero counts after other
            // data do not make it an empty archive.
            empty = size == 22 + static_cast<long>(comment) && r[8] == 0 && r[9] == 0 && r[10] == 0 && r[11] == 0;
            break;
        }
    }
    std::fclose(f);
    return empty;
}
}  // namespace

bool OFZipArchive::UnzipOpenFile(const std::string& path) {
    UnzipCloseFile();
    unzFile_ = unzOpen(path.c_str());
    if (!unzFile_) {
        // With no handle to go by, this flag is what lets UnzipFileTo succeed on an archive
        // without entries.
        emptyArchive_ = isEmptyArchive(path);
        if (emptyArchive_) OFLog(kOFLogRankDiagnostic, "%lu entries in the zip file", 0ul);
        return emptyArchive_;
    }
    unz_global_info info{};
    if (unzGetGlobalInfo(reader(unzFile_), &info) == UNZ_OK)
        OFLog(kOFLogRankDiagnostic, "%lu entries in the zip file", static_cast<unsigned long>(info.number_entry));
    return true;
}

bool OFZipArchive::UnzipOpenFile(const std::string& path, const std::string& password) {
    password_ = password;
    hasPassword_ = true;
    bool opened = UnzipOpenFile(path);
    // UnzipOpenFile closes what was open first, which forgets the password.
    password_ = password;
    hasPassword_ = true;
    return opened;
}

// Handles one entry per turn: count it, open it, check its name, then make a folder or write a
// file. Each path that leaves a turn after the entry was opened closes it first. A refused name
// lets the other entries go on, while the other failures end the unpack at once.
bool OFZipArchive::UnzipFileTo(const std::string& folder, bool overWrite) {
    if (emptyArchive_) return true;
    if (!unzFile_) return false;
    unzFile zf = reader(unzFile_);
    NSFileManager* fm = NSFileManager::defaultManager();
    unz_global_info global{};
    if (unzGetGlobalInfo(zf, &global) == UNZ_OK && global.number_entry == 0) return true;
    if (unzGoToFirstFile(zf) != UNZ_OK) {
        reportError("Failed");
        return false;
    }
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    bool success = true;
    uint64_t entries = 0, written = 0;
    // Read once, so that changed defaults do not affect an unpack already running.
    const uint64_t maxEntries = unzipEntryBound(), maxBytes = unzipByteBound();
    std::vector<char> buffer(4096);
    do {
        // Counted before anything else, so folders, refused entries and files left alone use up
        // the bound too.
        if (++entries > maxEntries) {
            reportError("Too many entries");
            return false;
        }
        int opened = hasPassword_ ? unzOpenCurrentFilePassword(zf, password_.c_str()) : unzOpenCurrentFile(zf);
        if (opened != UNZ_OK) {
            reportError("Error occurs");
            return false;
        }
        unz_file_info info{};
        char rawName[4096];
        if (unzGetCurrentFileInfo(zf, &info, rawName, sizeof(rawName) - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
            reportError("Error occurs while getting file info");
            unzCloseCurrentFile(zf);
            return false;
        }
        // The name field may hold a NUL of its own; its stated length is the name.
        std::size_t nameLength = std::min<std::size_t>(info.size_filename, sizeof(rawName) - 1);
        std::string name(rawName, nameLength);
        bool isDirectory = !name.empty() && (name.back() == '/' || name.back() == '\\');
        std::string relative = safeEntryPath(name);
        if (relative.empty()) {
            reportError("Refused entry outside the folder: " + name);
            unzCloseCurrentFile(zf);
            success = false;
            // In a do-while, continue goes to the condition, which moves on to the next entry.
            continue;
        }
        std::string target = base + "/" + relative;
        while (target.size() > 1 && target.back() == '/') target.pop_back();
        if (isDirectory) {
            fm->createDirectoryAtPath(target, true);
            unzCloseCurrentFile(zf);
            bool folder = false;
            // The state on disk decides, not the result of the call: a folder that was there
            // already is fine, a file in its place is not.
            if (!fm->fileExistsAtPath(target, &folder) || !folder) {
                reportError("Cannot make the folder " + relative);
                return false;
            }
            continue;
        }
        std::size_t slash = target.rfind('/');
        // An archive need not list its folders, so a file's parents are made here.
        if (slash != std::string::npos && slash > 0) fm->createDirectoryAtPath(target.substr(0, slash), true);
        bool exists = fm->fileExistsAtPath(target);
        // The delegate is asked only when the file exists and the caller did not ask for
        // overwriting.
        if (exists && !overWrite && !shouldOverWrite(target)) {
            unzCloseCurrentFile(zf);
            continue;
        }
        // Never follow a link planted at the target.
        struct stat st {};
        if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(target.c_str());
        // An entry that cannot be written (a file where its folder should be,
        // a folder where it should be) leaves the unpack incomplete.
        FILE* out = std::fopen(target.c_str(), "wb");
        if (!out) {
            unzCloseCurrentFile(zf);
            reportError("Cannot write " + relative);
            return false;
        }
        bool readFailed = false, tooLarge = false;
        for (;;) {
            int n = unzReadCurrentFile(zf, buffer.data(), static_cast<unsigned>(buffer.size()));
            if (n < 0) {
                readFailed = true;
                break;
            }
            if (n == 0) break;
            written += static_cast<uint64_t>(n);
            // The total runs across entries and is tested before the write, so no more than
            // maxBytes reach the disk. With a bound of 10000 and full chunks, 4096 and 8192 pass,
            // and 12288 stops with 8192 bytes written.
            if (written > maxBytes) {
                tooLarge = true;
                break;
            }
            if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out) != static_cast<std::size_t>(n)) {
                // A short write, as on a full disk, is treated like a failed read.
                readFailed = true;
                break;
            }
        }
        std::fclose(out);
        // A CRC mismatch is reported when the entry is closed.
        int closed = unzCloseCurrentFile(zf);
        // Tested first, so that the report names the bound. Both files are closed by now, and the
        // returns below have nothing left to release.
        if (tooLarge) {
            reportError("Archive larger than allowed");
            return false;
        }
        if (readFailed || closed != UNZ_OK) {
            reportError("Failed to reading zip file");
            return false;
        }
        const tm_unz& d = info.tmu_date;
        // minizip counts months from 0, utcSeconds from 1.
        time_t when = utcSeconds(static_cast<int>(d.tm_year), static_cast<int>(d.tm_mon) + 1,
                                 static_cast<int>(d.tm_mday), static_cast<int>(d.tm_hour),
                                 static_cast<int>(d.tm_min), static_cast<int>(d.tm_sec));
        // Set after fclose, since flushing the last bytes would change the modification time
        // again. A date that cannot be used is logged and does not fail the unpack.
        struct timeval times[2] = {{when, 0}, {when, 0}};
        if (when < 0 || utimes(target.c_str(), times) != 0)
            OFLog(kOFLogRankDiagnostic, "Failed to set attributes");
    } while (unzGoToNextFile(zf) == UNZ_OK);
    return success;
}

// Answers true when nothing is open, unlike CloseZipFile2, which answers false.
bool OFZipArchive::UnzipCloseFile() {
    password_.clear();
    hasPassword_ = false;
    emptyArchive_ = false;
    if (!unzFile_) return true;
    bool ok = unzClose(reader(unzFile_)) == UNZ_OK;
    unzFile_ = nullptr;
    return ok;
}

// --- writing ---------------------------------------------------------------------

bool OFZipArchive::CreateZipFile2(const std::string& path) {
    CloseZipFile2();
    zipFile_ = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    return zipFile_ != nullptr;
}

bool OFZipArchive::CreateZipFile2(const std::string& path, const std::string& password) {
    // The password is set after this call, because opening first closes the previous archive and
    // clears it.
    bool opened = CreateZipFile2(path);
    password_ = password;
    hasPassword_ = true;
    return opened;
}

bool OFZipArchive::addFileToZip(const std::string& file, const std::string& newname) {
    if (!zipFile_) return false;
    NSFileManager* fm = NSFileManager::defaultManager();
    std::string bytes;
    // The whole file is read into memory, as an encrypted entry needs its checksum before the
    // first byte is written.
    if (!fm->contentsAtPath(file, bytes)) return false;
    zip_fileinfo info{};
    bool haveDate = false;
    double modified = fm->modificationDateAtPath(file, &haveDate);
    if (haveDate) {
        // The fields are in UTC, as UnzipFileTo reads them, so a date survives packing and
        // unpacking by this class.
        NSDateFields f = NSDateFieldsFromSeconds(static_cast<int64_t>(modified) - 978307200);
        info.tmz_date.tm_sec = static_cast<uInt>(f.second);
        info.tmz_date.tm_min = static_cast<uInt>(f.minute);
        info.tmz_date.tm_hour = static_cast<uInt>(f.hour);
        info.tmz_date.tm_mday = static_cast<uInt>(f.day);
        info.tmz_date.tm_mon = static_cast<uInt>(f.month - 1);
        info.tmz_date.tm_year = static_cast<uInt>(f.year);
    }
    int opened;
    if (hasPassword_) {
        // minizip puts part of this checksum in the encryption header, where a reader uses it to
        // test the password.
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
        opened = zipOpenNewFileInZip3(writer(zipFile_), newname.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, 15, 8, Z_DEFAULT_STRATEGY,
                                      password_.c_str(), crc);
    } else {
        opened = zipOpenNewFileInZip(writer(zipFile_), newname.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                     Z_DEFLATED, Z_DEFAULT_COMPRESSION);
    }
    if (opened != ZIP_OK) return false;
    bool ok = zipWriteInFileInZip(writer(zipFile_), bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    // The close stands before "&& ok" so that it runs even when the write failed; otherwise the
    // entry would stay open.
    ok = zipCloseFileInZip(writer(zipFile_)) == ZIP_OK && ok;
    return ok;
}

bool OFZipArchive::CloseZipFile2() {
    password_.clear();
    hasPassword_ = false;
    if (!zipFile_) return false;
    // zipClose writes the central directory, without which readers cannot list the entries. Its
    // result matters as much as those of addFileToZip.
    bool ok = zipClose(writer(zipFile_), nullptr) == ZIP_OK;
    zipFile_ = nullptr;
    return ok;
}

NSDate* OFZipArchive::Date1980() {
    return NSDate::dateWithTimeIntervalSince1970(static_cast<double>(utcSeconds(1980, 1, 1, 0, 0, 0)));
}
