#pragma once
// A zip archive over minizip: unpacking one into a folder, and writing files
// into a new one. Archives come from servers, so unpacking never writes
// outside its folder: an entry named absolutely or climbing out with ".."
// (also written with backslashes) is refused and makes the unpack fail, and
// the entries and bytes one unpack may write are bounded.
#include <cstdint>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSDate;
class OFZipArchiveDelegate;

class OFZipArchive : public NSObject {
    NS_CLASS(OFZipArchive, NSObject)

public:
    ~OFZipArchive() override;

    // --- reading --------------------------------------------------------------
    bool UnzipOpenFile(const std::string& path);
    bool UnzipOpenFile(const std::string& path, const std::string& password);
    // True when every entry was written under the folder (an empty archive
    // writes nothing and succeeds); false on the first entry that cannot be
    // opened, read or written (its file or folder cannot be made), and after
    // refusing an entry or passing the bounds.
    bool UnzipFileTo(const std::string& folder, bool overWrite);
    bool UnzipCloseFile();

    // --- writing --------------------------------------------------------------
    bool CreateZipFile2(const std::string& path);
    bool CreateZipFile2(const std::string& path, const std::string& password);
    // One file as a deflated entry under the name.
    bool addFileToZip(const std::string& file, const std::string& newname);
    bool CloseZipFile2();

    // 1980-01-01, the earliest date an entry can carry.
    static NSDate* Date1980();

    // An object that is also an OFZipArchiveDelegate; retained.
    NSObject* delegate() const { return delegate_; }
    void setDelegate(NSObject* delegate) { delegate_ = delegate; }

    // The bounds of one unpack (entries, and bytes written in all); a larger
    // archive fails there. Process-wide defaults; for tests.
    static uint64_t maxUnzipEntries();
    static uint64_t maxUnzipBytes();
    static void setUnzipLimits(uint64_t entries, uint64_t bytes);
    // This archive's own bounds, in place of the defaults, for a caller that
    // knows what the archive should hold.
    void setUnzipBounds(uint64_t entries, uint64_t bytes);
    uint64_t unzipEntryBound() const;
    uint64_t unzipByteBound() const;

    // The entry name as a relative path with "/" separators, or "" when the
    // entry must not be written (absolute, a drive, "..", a NUL).
    static std::string safeEntryPath(const std::string& name);

private:
    void reportError(const std::string& message);
    bool shouldOverWrite(const std::string& path);

    void* zipFile_ = nullptr;
    void* unzFile_ = nullptr;
    std::string password_;
    bool hasPassword_ = false;
    bool emptyArchive_ = false;  // opened, holding no entries
    bool ownBounds_ = false;
    uint64_t maxEntries_ = 0, maxBytes_ = 0;
    Ref<NSObject> delegate_;
};
