#pragma once
// A request that sends an HTML form: named text values and named files or
// data blocks, URL-encoded ("application/x-www-form-urlencoded") or as
// "multipart/form-data". With files attached the body is built in a
// temporary file and streamed from disk.
#include <string>

#include "OFHTTPRequest.h"

enum OFPostFormat { OFMultipartFormDataPostFormat = 0, OFURLEncodedPostFormat = 1 };

class OFFormDataRequest : public OFHTTPRequest {
    NS_CLASS(OFFormDataRequest, OFHTTPRequest)

    static OFFormDataRequest* requestWithURL(NSURL* url);
    bool initWithURL(NSURL* url) override;

    void addPostValue(NSObject* value, const std::string& key);
    void setPostValue(NSObject* value, const std::string& key);
    // A path: a missing file or a folder fails the request (code 6) and is added all the same.
    void addFile(const std::string& path, const std::string& key);
    void addFile(const std::string& path, const std::string& fileName, const std::string& contentType,
                 const std::string& key);
    void setFile(const std::string& path, const std::string& key);
    void setFile(const std::string& path, const std::string& fileName, const std::string& contentType,
                 const std::string& key);
    void addData(NSData* data, const std::string& key);
    void addData(NSData* data, const std::string& fileName, const std::string& contentType, const std::string& key);
    void setData(NSData* data, const std::string& key);
    void setData(NSData* data, const std::string& fileName, const std::string& contentType, const std::string& key);

    int postFormat() const { return postFormat_; }
    void setPostFormat(int format) { postFormat_ = format; }
    unsigned stringEncoding() const { return stringEncoding_; }
    void setStringEncoding(unsigned encoding) { stringEncoding_ = encoding; }
    NSMutableArray* postData() const { return postData_; }
    NSMutableArray* fileData() const { return fileData_; }

    void buildPostBody() override;
    void buildURLEncodedPostBody();
    void buildMultipartFormDataPostBody();
    void appendPostString(const std::string& text);
    std::string encodeURL(const std::string& text) const;

protected:
    void copyInto(OFHTTPRequest* copy) const override;

private:
    void removeFilesForKey(const std::string& key);
    std::string charsetName() const;

    Ref<NSMutableArray> postData_;
    Ref<NSMutableArray> fileData_;
    int postFormat_ = OFURLEncodedPostFormat;
    unsigned stringEncoding_ = OFUTF8StringEncoding;
};
