/*
 * Maps the server's upload form onto this resource's fields and turns those fields plus a blob
 * into a multipart/form-data body. dataDictionary() ties each element name to its setter and
 * getter; once the fields are filled, createS3HttpBodyForBlob() writes them out part by part. The
 * same boundary string must separate the parts, close the body and be announced by the request
 * that posts it.
 */
#include "OFS3UploadParameters.h"

#include "Foundation/NSData.h"
#include "Foundation/NSMutableDictionary.h"
#include "OFCloudStorageService.h"
#include "OFResourceField.h"

// The selectors that dataDictionary() builds from element names must match the names registered
// here.
NS_IMPLEMENT_CLASS(OFS3UploadParameters, OFResource,
    cls.method("setAction:", &OFS3UploadParameters::setAction); cls.method("action", &OFS3UploadParameters::action);
    cls.method("setKey:", &OFS3UploadParameters::setKey); cls.method("key", &OFS3UploadParameters::key);
    cls.method("setAWSAccessKeyId:", &OFS3UploadParameters::setAWSAccessKeyId);
    cls.method("AWSAccessKeyId", &OFS3UploadParameters::AWSAccessKeyId);
    cls.method("setAcl:", &OFS3UploadParameters::setAcl); cls.method("acl", &OFS3UploadParameters::acl);
    cls.method("setPolicy:", &OFS3UploadParameters::setPolicy); cls.method("policy", &OFS3UploadParameters::policy);
    cls.method("setSignature:", &OFS3UploadParameters::setSignature);
    cls.method("signature", &OFS3UploadParameters::signature);)

OFService* OFS3UploadParameters::service() const { return OFCloudStorageService::sharedInstance(); }

NSDictionary* OFS3UploadParameters::dataDictionary() const {
    // Built on the first call and shared by all instances; the retain keeps it for the life of the
    // process.
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        for (const char* name : {"action", "key", "AWSAccessKeyId", "acl", "policy", "signature"}) {
            std::string n = name;
            // Raises the first letter and adds the colon, so "policy" gives "setPolicy:".
            std::string setter = "set" + std::string(1, char(std::toupper(n[0]))) + n.substr(1) + ":";
            if (n == "AWSAccessKeyId") setter = "setAWSAccessKeyId:";
            m->setObject(OFResourceField::fieldSetter(sel(setter.c_str()), sel(name)), name);
        }
        return m;
    }();
    return map;
}

std::string OFS3UploadParameters::getMultiPartBoundary() { return "8b1b0390bf21a96d7f9b6d9ef5d3438ae3556eff"; }
std::string OFS3UploadParameters::getBoundaryMarkerStart() { return "--" + getMultiPartBoundary() + "\r\n"; }
// The closing marker ends in two dashes, which tell the receiver that no further part follows.
std::string OFS3UploadParameters::getBoundaryMarkerEnd() { return "--" + getMultiPartBoundary() + "--"; }

void OFS3UploadParameters::addParamToData(std::string& body, const std::string& boundary, const std::string& name,
                                          const std::string& value) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + name + "\"\r\n";
    // Ends the part's headers with an empty line; the spacer after the value is the line break
    // that must precede the next boundary.
    body += getHeaderSpacer();
    body += value;
    body += getHeaderSpacer();
}

NSData* OFS3UploadParameters::createS3HttpBodyForBlob(NSData* blob) const {
    const std::string boundary = getMultiPartBoundary();
    std::string body;
    // The action is left out because it is the URL the form is posted to, not a field.
    addParamToData(body, boundary, "key", mKey);
    addParamToData(body, boundary, "AWSAccessKeyId", mAWSAccessKeyId);
    addParamToData(body, boundary, "acl", mAcl);
    addParamToData(body, boundary, "policy", mPolicy);
    addParamToData(body, boundary, "signature", mSignature);
    // The file part comes last, since S3 ignores form fields that follow it.
    body += getBoundaryMarkerStart();
    body += "Content-Disposition: form-data; name=\"file\"; filename=\"test.blob\"\r\n";
    body += "Content-Type: \"application/octet-stream\"\r\n";
    body += getHeaderSpacer();
    // Appended by length, so zero bytes inside the blob survive; without a blob the file part is
    // empty.
    if (blob) body += blob->view();
    body += getHeaderSpacer();
    body += getBoundaryMarkerEnd();
    return NSData::dataWithBytes(body.data(), body.size());
}
