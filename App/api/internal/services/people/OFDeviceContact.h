#pragma once
// An address-book entry as the invite screens hold it: a plain holder, not
// read from the server.
#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/NSData.h"
#include "Foundation/Ref.h"
#include "OFResource.h"

struct ABPerson;

class OFDeviceContact : public OFResource {
    NS_CLASS(OFDeviceContact, OFResource)

    NSDictionary* dataDictionary() const override;

    // Every person of the address book, in its order (autoreleased contacts).
    static std::vector<OFDeviceContact*> contactsFromAddressBook();
    static OFDeviceContact* contactWithPerson(const ABPerson& person);

    int32_t recordId() const { return mRecordId; }
    void setRecordId(int32_t v) { mRecordId = v; }
    const std::string& name() const { return mName; }
    void setName(const std::string& v) { mName = v; }
    const std::string& number() const { return mNumber; }
    void setNumber(const std::string& v) { mNumber = v; }
    const std::string& email() const { return mEmail; }
    void setEmail(const std::string& v) { mEmail = v; }
    NSData* imageData() const { return mImageData; }
    void setImageData(NSData* v) { mImageData = v; }

private:
    int32_t mRecordId = 0;
    std::string mName, mNumber, mEmail;
    Ref<NSData> mImageData;
};
