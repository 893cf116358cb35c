/*
 * Copies address-book people into contact objects: contactsFromAddressBook walks the entries in
 * order and contactWithPerson fills one contact from each.
 */
#include "OFDeviceContact.h"

#include "AddressBook/ABAddressBook.h"
#include "Foundation/NSMutableDictionary.h"

NS_IMPLEMENT_CLASS(OFDeviceContact, OFResource)

NSDictionary* OFDeviceContact::dataDictionary() const {
    // Never read from XML: an empty map.
    static NSMutableDictionary* map = static_cast<NSMutableDictionary*>(NSMutableDictionary::dictionary()->retain());
    return map;
}

OFDeviceContact* OFDeviceContact::contactWithPerson(const ABPerson& person) {
    OFDeviceContact* c = NSCreate<OFDeviceContact>();
    c->mRecordId = person.recordId;
    c->mName = person.fullName();
    c->mNumber = person.firstValue(kABPersonPhoneProperty);
    c->mEmail = person.firstValue(kABPersonEmailProperty);
    // A person without a picture leaves mImageData unset rather than holding an empty NSData, so
    // whoever reads imageData() has to cope with a contact that has none.
    if (!person.imageData.empty()) c->mImageData = NSData::dataWithBytes(person.imageData.data(), person.imageData.size());
    return c;
}

std::vector<OFDeviceContact*> OFDeviceContact::contactsFromAddressBook() {
    std::vector<OFDeviceContact*> out;
    for (const ABPerson& p : ABAddressBook::allPeople()) out.push_back(contactWithPerson(p));
    return out;
}
