#pragma once
// The phone's address book, as far as the client reads it: the people with
// their record id, name, phone number, e-mail and picture. Nothing on this
// system holds contacts, so the book holds the people it is given (by a test
// or a demo); it starts empty.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct ABPerson {
    int32_t recordId = 0;
    std::string name, number, email;
    std::vector<uint8_t> imageData;  // empty for none
};

class ABAddressBook {
public:
    static std::vector<ABPerson> allPeople();
    static void setPeople(std::vector<ABPerson> people);
    static void removeAllPeople() { setPeople({}); }
};
