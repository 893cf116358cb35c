#pragma once
// The phone's address book, as far as the client reads it: the people with
// their record id, first and last name, e-mail addresses, phone numbers and
// picture. Nothing on this system holds contacts, so the book holds the
// people it is given (by a test or a demo); it starts empty.
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using ABRecordID = int32_t;
using ABPropertyID = int32_t;
// A value's identifier inside a multi-value property: its index there.
using ABMultiValueIdentifier = int32_t;

constexpr ABPropertyID kABPersonFirstNameProperty = 0;
constexpr ABPropertyID kABPersonLastNameProperty = 1;
constexpr ABPropertyID kABPersonEmailProperty = 4;
constexpr ABPropertyID kABPersonPhoneProperty = 13;

struct ABPerson {
    ABPerson() = default;
    // The short form: one name, one number, one e-mail.
    ABPerson(ABRecordID id, std::string name, std::string number, std::string email,
             std::vector<uint8_t> imageData = {})
        : recordId(id), name(std::move(name)), number(std::move(number)), email(std::move(email)),
          imageData(std::move(imageData)) {}

    ABRecordID recordId = 0;
    // The short form a person may be given in: one name, one number, one
    // e-mail. The lists below, when set, come first.
    std::string name, number, email;
    std::vector<uint8_t> imageData;  // empty for none
    std::string firstName, lastName;
    std::vector<std::string> emails, phones;

    // The first and last name joined, else the one name.
    std::string fullName() const;
    // The values of a multi-value property (e-mail or phone); empty for others.
    std::vector<std::string> values(ABPropertyID property) const;
    std::string firstValue(ABPropertyID property) const;
};

// The record functions the invite screens use, over a person.
inline ABRecordID ABRecordGetRecordID(const ABPerson& person) { return person.recordId; }
// First or last name; an empty string for other properties.
std::string ABRecordCopyValue(const ABPerson& person, ABPropertyID property);
// The index of the identifier in the property's values, -1 when it has none.
long ABMultiValueGetIndexForIdentifier(const ABPerson& person, ABPropertyID property, ABMultiValueIdentifier identifier);
std::string ABMultiValueCopyValueAtIndex(const ABPerson& person, ABPropertyID property, long index);
inline bool ABPersonHasImageData(const ABPerson& person) { return !person.imageData.empty(); }
inline std::vector<uint8_t> ABPersonCopyImageData(const ABPerson& person) { return person.imageData; }

class ABAddressBook {
public:
    static std::vector<ABPerson> allPeople();
    static void setPeople(std::vector<ABPerson> people);
    static void removeAllPeople() { setPeople({}); }
    // The person with that record id; false when there is none.
    static bool personWithRecordID(ABRecordID recordId, ABPerson* person);
};
