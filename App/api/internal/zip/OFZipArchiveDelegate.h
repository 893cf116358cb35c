#pragma once
// What an archive asks of its owner while unpacking. Both questions are
// optional: an owner says which it answers, so that an archive without an
// answer overwrites and drops its error reports.
#include <string>

class OFZipArchiveDelegate {
public:
    virtual ~OFZipArchiveDelegate() = default;
    virtual bool respondsToOverWriteOperation() const { return false; }
    virtual bool respondsToErrorMessage() const { return false; }
    // Whether an existing file at the path may be replaced.
    virtual bool OverWriteOperation(const std::string& path) { (void)path; return true; }
    virtual void ErrorMessage(const std::string& message) { (void)message; }
};
