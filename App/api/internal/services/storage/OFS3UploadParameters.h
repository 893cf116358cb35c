/*
 * Holds the form's values as plain strings and offers the pieces from which the multipart body is
 * built. The setters are reached by selector through dataDictionary(), and the body is then made
 * from whatever the fields hold at that moment.
 */
#pragma once
// A pre-signed storage upload form handed out by the server
// ("blob_upload_parameters"), and the multipart body posted with it.
#include <string>

#include "OFResource.h"

class NSData;

class OFS3UploadParameters : public OFResource {
    NS_CLASS(OFS3UploadParameters, OFResource)

    static std::string getResourceName() { return "blob_upload_parameters"; }
    std::string resourceName() const override { return getResourceName(); }
    std::string resourceDiscoveredNotification() const override { return "s3_upload_parameters_discovered"; }
    OFService* service() const override;
    NSDictionary* dataDictionary() const override;

    // A fixed string, so the body and the request's Content-Type header can name the same boundary
    // without passing it along.
    static std::string getMultiPartBoundary();
    static std::string getHeaderSpacer() { return "\r\n"; }
    static std::string getBoundaryMarkerStart();
    static std::string getBoundaryMarkerEnd();
    // Appends one complete field to body and leaves what is already there untouched.
    static void addParamToData(std::string& body, const std::string& boundary, const std::string& name,
                               const std::string& value);
    // The form fields, then the file part holding the blob (autoreleased).
    NSData* createS3HttpBodyForBlob(NSData* blob) const;

    // The URL to post to; it does not appear in the body.
    const std::string& action() const { return mAction; }
    void setAction(const std::string& v) { mAction = v; }
    const std::string& key() const { return mKey; }
    void setKey(const std::string& v) { mKey = v; }
    const std::string& AWSAccessKeyId() const { return mAWSAccessKeyId; }
    void setAWSAccessKeyId(const std::string& v) { mAWSAccessKeyId = v; }
    const std::string& acl() const { return mAcl; }
    void setAcl(const std::string& v) { mAcl = v; }
    const std::string& policy() const { return mPolicy; }
    void setPolicy(const std::string& v) { mPolicy = v; }
    const std::string& signature() const { return mSignature; }
    void setSignature(const std::string& v) { mSignature = v; }

private:
    // Empty until their setters run; an empty value is still written as a field.
    std::string mAction, mKey, mAWSAccessKeyId, mAcl, mPolicy, mSignature;
};
