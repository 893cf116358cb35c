/*
 * Maps the "user_id" and "key" fields of a stored-key entry to its accessors.
 */
#include "OFCloudStorageBlob.h"

#include "Foundation/NSMutableDictionary.h"
#include "OFCloudStorageService.h"
#include "OFResourceField.h"

NS_IMPLEMENT_CLASS(OFCloudStorageBlob, OFResource, cls.method("setUserId:", &OFCloudStorageBlob::setUserId);
                   cls.method("userId", &OFCloudStorageBlob::userId);
                   cls.method("setKeyStr:", &OFCloudStorageBlob::setKeyStr);
                   cls.method("keyStr", &OFCloudStorageBlob::keyStr);)

OFService* OFCloudStorageBlob::service() const { return OFCloudStorageService::sharedInstance(); }

// Built once and shared by all instances; the retain keeps the autoreleased dictionary alive
// between calls. Each field names a getter as well as a setter, so both must stay registered in
// NS_IMPLEMENT_CLASS.
NSDictionary* OFCloudStorageBlob::dataDictionary() const {
    static NSMutableDictionary* map = [] {
        auto* m = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
        m->setObject(OFResourceField::fieldSetter(sel("setUserId:"), sel("userId")), "user_id");
        m->setObject(OFResourceField::fieldSetter(sel("setKeyStr:"), sel("keyStr")), "key");
        return m;
    }();
    return map;
}
