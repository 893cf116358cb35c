#pragma once
// Whole-file reading and atomic writing, shared by every reader and writer of
// stored files.
#include <cstddef>
#include <string>

// Reads the whole file; false when it cannot be opened or read. A file over
// `maxBytes` is refused rather than read.
bool NSReadWholeFile(const std::string& path, std::string& out, std::size_t maxBytes = std::size_t(1) << 30);

// Writes through a temporary file in the same folder, flushed and renamed over
// the target, so a reader sees the old file or the new one, never a part.
// Temporary copies a killed process left beside the file are removed when the
// file is next written, or first read in a run. The file's mode is
// `mode` whatever the umask; files that hold secrets pass 0600.
bool NSWriteFileAtomically(const std::string& path, const void* bytes, std::size_t length, unsigned mode = 0644);
// Writes in place.
bool NSWriteFile(const std::string& path, const void* bytes, std::size_t length);
// Removes the temporary copies of `path` that no writer holds.
void NSRemoveStaleTemporaryFiles(const std::string& path);
