#include "OFFormDataRequest.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>

#include "Foundation/NSString.h"
#include "Foundation/NSStringUtilities.h"

NS_IMPLEMENT_CLASS(OFFormDataRequest, OFHTTPRequest)

namespace {
const char* const kBoundary = "0xKhTmLbOuNdArY";

NSString* formDataString(const std::string& s) { return NSString::stringWithString(s); }

std::string lastPathComponent(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}
}  // namespace

OFFormDataRequest* OFFormDataRequest::requestWithURL(NSURL* url) {
    return NSMakeAutoreleased<OFFormDataRequest>([&](OFFormDataRequest* r) { return r->initWithURL(url); });
}

bool OFFormDataRequest::initWithURL(NSURL* url) {
    if (!OFHTTPRequest::initWithURL(url)) return false;
    postFormat_ = OFURLEncodedPostFormat;
    stringEncoding_ = OFUTF8StringEncoding;
    return true;
}

void OFFormDataRequest::addPostValue(NSObject* value, const std::string& key) {
    if (!postData_) postData_ = NSMutableArray::array();
    postData_->addObject(NSDictionary::dictionaryWithEntries(
        {{"key", formDataString(key)}, {"value", formDataString(value ? value->description() : "")}}));
}

void OFFormDataRequest::setPostValue(NSObject* value, const std::string& key) {
    if (postData_) {
        for (unsigned i = postData_->count(); i-- > 0;) {
            auto* d = NSCast<NSDictionary>(postData_->objectAtIndex(i));
            if (d && d->stringForKey("key") == key) postData_->removeObjectAtIndex(i);
        }
    }
    addPostValue(value, key);
}

void OFFormDataRequest::addFile(const std::string& path, const std::string& key) { addFile(path, "", "", key); }

void OFFormDataRequest::addFile(const std::string& path, const std::string& fileName, const std::string& contentType,
                                const std::string& key) {
    struct stat st {};
    bool isFile = ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    if (!isFile) {
        failWithError(
            NSError::errorWithDomain(OFHTTPRequestErrorDomain, OFInternalErrorWhileBuildingRequestType,
                                     NSDictionary::dictionaryWithObject(formDataString("No file exists at " + path),
                                                                        NSLocalizedDescriptionKey)));
    }
    std::string name = fileName.empty() ? lastPathComponent(path) : fileName;
    std::string type = contentType;
    if (type.empty()) type = mimeTypeForFileAtPath(path);
    if (type.empty()) type = "application/octet-stream";
    if (!fileData_) fileData_ = NSMutableArray::array();
    fileData_->addObject(NSDictionary::dictionaryWithEntries({{"data", formDataString(path)},
                                                              {"contentType", formDataString(type)},
                                                              {"fileName", formDataString(name)},
                                                              {"key", formDataString(key)}}));
}

void OFFormDataRequest::removeFilesForKey(const std::string& key) {
    if (!fileData_) return;
    for (unsigned i = fileData_->count(); i-- > 0;) {
        auto* d = NSCast<NSDictionary>(fileData_->objectAtIndex(i));
        if (d && d->stringForKey("key") == key) fileData_->removeObjectAtIndex(i);
    }
}

void OFFormDataRequest::setFile(const std::string& path, const std::string& key) { setFile(path, "", "", key); }

void OFFormDataRequest::setFile(const std::string& path, const std::string& fileName, const std::string& contentType,
                                const std::string& key) {
    removeFilesForKey(key);
    addFile(path, fileName, contentType, key);
}

void OFFormDataRequest::addData(NSData* data, const std::string& key) { addData(data, "file", "", key); }

void OFFormDataRequest::addData(NSData* data, const std::string& fileName, const std::string& contentType,
                                const std::string& key) {
    if (!fileData_) fileData_ = NSMutableArray::array();
    fileData_->addObject(NSDictionary::dictionaryWithEntries(
        {{"data", data ? static_cast<NSObject*>(data) : NSData::data()},
         {"contentType", formDataString(contentType.empty() ? "application/octet-stream" : contentType)},
         {"fileName", formDataString(fileName.empty() ? "file" : fileName)},
         {"key", formDataString(key)}}));
}

void OFFormDataRequest::setData(NSData* data, const std::string& key) { setData(data, "file", "", key); }

void OFFormDataRequest::setData(NSData* data, const std::string& fileName, const std::string& contentType,
                                const std::string& key) {
    removeFilesForKey(key);
    addData(data, fileName, contentType, key);
}

std::string OFFormDataRequest::charsetName() const {
    switch (stringEncoding_) {
        case OFASCIIStringEncoding: return "us-ascii";
        case OFISOLatin1StringEncoding: return "iso-8859-1";
        case OFWindowsCP1252StringEncoding: return "windows-1252";
        case OFUTF16StringEncoding: return "utf-16";
        default: return "utf-8";
    }
}

void OFFormDataRequest::buildPostBody() {
    if (haveBuiltPostBody()) return;
    if (requestMethod() != "PUT") setRequestMethod("POST");
    bool noValues = !postData_ || postData_->count() == 0;
    bool noFiles = !fileData_ || fileData_->count() == 0;
    if (noValues && noFiles) {
        OFHTTPRequest::buildPostBody();
        return;
    }
    if (!noFiles) setShouldStreamPostDataFromDisk(true);
    if (postFormat_ == OFURLEncodedPostFormat) buildURLEncodedPostBody();
    else buildMultipartFormDataPostBody();
    OFHTTPRequest::buildPostBody();
}

void OFFormDataRequest::buildURLEncodedPostBody() {
    if (fileData_ && fileData_->count() > 0) {
        postFormat_ = OFMultipartFormDataPostFormat;
        buildMultipartFormDataPostBody();
        return;
    }
    addRequestHeader("Content-Type", "application/x-www-form-urlencoded; charset=" + charsetName());
    unsigned n = postData_ ? postData_->count() : 0;
    for (unsigned i = 0; i < n; ++i) {
        auto* d = NSCast<NSDictionary>(postData_->objectAtIndex(i));
        appendPostString(encodeURL(d->stringForKey("key")) + "=" + encodeURL(d->stringForKey("value")) +
                         (i + 1 < n ? "&" : ""));
    }
}

void OFFormDataRequest::buildMultipartFormDataPostBody() {
    addRequestHeader("Content-Type", "multipart/form-data; charset=" + charsetName() + "; boundary=" + kBoundary);
    std::string separator = std::string("\r\n--") + kBoundary + "\r\n";
    appendPostString(std::string("--") + kBoundary + "\r\n");
    unsigned values = postData_ ? postData_->count() : 0;
    unsigned files = fileData_ ? fileData_->count() : 0;
    for (unsigned i = 0; i < values; ++i) {
        auto* d = NSCast<NSDictionary>(postData_->objectAtIndex(i));
        appendPostString("Content-Disposition: form-data; name=\"" + d->stringForKey("key") + "\"\r\n\r\n");
        appendPostString(d->stringForKey("value"));
        if (i + 1 < values || files > 0) appendPostString(separator);
    }
    for (unsigned i = 0; i < files; ++i) {
        auto* d = NSCast<NSDictionary>(fileData_->objectAtIndex(i));
        appendPostString("Content-Disposition: form-data; name=\"" + d->stringForKey("key") + "\"; filename=\"" +
                         d->stringForKey("fileName") + "\"\r\n");
        appendPostString("Content-Type: " + d->stringForKey("contentType") + "\r\n\r\n");
        NSObject* data = d->objectForKey("data");
        if (auto* path = NSCast<NSString>(data)) appendPostDataFromFile(path->string());
        else if (auto* bytes = NSCast<NSData>(data)) appendPostData(bytes);
        if (i + 1 < files) appendPostString(separator);
    }
    appendPostString(std::string("\r\n--") + kBoundary + "--\r\n");
}

void OFFormDataRequest::appendPostString(const std::string& text) {
    if (stringEncoding_ == OFISOLatin1StringEncoding || stringEncoding_ == OFWindowsCP1252StringEncoding ||
        stringEncoding_ == OFASCIIStringEncoding) {
        // UTF-8 in, one byte per character out; what the encoding lacks becomes "?".
        std::string out;
        for (size_t i = 0; i < text.size();) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            unsigned cp = c;
            size_t len = 1;
            if (c >= 0xC0 && c < 0xE0 && i + 1 < text.size()) {
                cp = ((c & 0x1F) << 6) | (text[i + 1] & 0x3F);
                len = 2;
            } else if (c >= 0xE0) {
                cp = 0x10000;
                len = c >= 0xF0 ? 4 : 3;
            }
            unsigned limit = stringEncoding_ == OFASCIIStringEncoding ? 0x80 : 0x100;
            out += cp < limit ? static_cast<char>(cp) : '?';
            i += len;
        }
        appendPostData(NSData::dataWithBytes(out.data(), out.size()));
        return;
    }
    if (stringEncoding_ == OFUTF16StringEncoding) {
        // The header names plain "utf-16": big-endian units without a byte-order
        // mark, so that the pieces of one body join into one text.
        std::string out;
        for (char16_t unit : NSStr::toUTF16(text)) {
            out += static_cast<char>(unit >> 8);
            out += static_cast<char>(unit & 0xFF);
        }
        appendPostData(NSData::dataWithBytes(out.data(), out.size()));
        return;
    }
    appendPostData(NSData::dataWithBytes(text.data(), text.size()));
}

std::string OFFormDataRequest::encodeURL(const std::string& text) const {
    // Everything but letters, digits and "-._" is escaped (the 30 characters
    // named for forms plus whatever a URL may not hold).
    return NSStr::percentEncode(text, "-._");
}

void OFFormDataRequest::copyInto(OFHTTPRequest* copy) const {
    auto* r = NSCast<OFFormDataRequest>(copy);
    if (!r) return;
    if (postData_) r->postData_ = NSMutableArray::arrayWithArray(postData_);
    if (fileData_) r->fileData_ = NSMutableArray::arrayWithArray(fileData_);
    r->postFormat_ = postFormat_;
    r->stringEncoding_ = stringEncoding_;
    r->setRequestMethod(requestMethod());
}
