/*
 * Keeps one list of people for the whole process behind a mutex and answers lookups on a person's
 * names and multi-value properties. Callers receive copies of people, so they can go on using them
 * after the lock is released or the book is replaced. The multi-value functions all go through
 * ABPerson::values, which makes an identifier an index into the list that values returns.
 */
#include "ABAddressBook.h"

namespace {
// A function-local static is built on first use, so the lock and the list are ready even for a
// caller that runs during static initialization.
std::mutex& bookLock() {
    static std::mutex lock;
    return lock;
}
std::vector<ABPerson>& book() {
    static std::vector<ABPerson> people;
    return people;
}
}  // namespace

// With both names the result is "First Last", with one it is that name alone, and with neither it
// falls back to the short-form name.
std::string ABPerson::fullName() const {
    if (!firstName.empty() && !lastName.empty()) return firstName + " " + lastName;
    if (!firstName.empty() || !lastName.empty()) return firstName.empty() ? lastName : firstName;
    return name;
}

// A filled list hides the short-form value. With emails empty and email set, the result has one
// entry, and with both empty it has none.
std::vector<std::string> ABPerson::values(ABPropertyID property) const {
    const std::vector<std::string>* list = property == kABPersonEmailProperty   ? &emails
                                           : property == kABPersonPhoneProperty ? &phones
                                                                                : nullptr;
    if (!list) return {};
    if (!list->empty()) return *list;
    const std::string& single = property == kABPersonEmailProperty ? email : number;
    return single.empty() ? std::vector<std::string>{} : std::vector<std::string>{single};
}

std::string ABPerson::firstValue(ABPropertyID property) const {
    std::vector<std::string> all = values(property);
    return all.empty() ? std::string() : all.front();
}

std::string ABRecordCopyValue(const ABPerson& person, ABPropertyID property) {
    if (property == kABPersonFirstNameProperty) return person.firstName;
    if (property == kABPersonLastNameProperty) return person.lastName;
    return std::string();
}

// With two e-mail addresses, identifiers 0 and 1 come back unchanged and 2 gives -1.
long ABMultiValueGetIndexForIdentifier(const ABPerson& person, ABPropertyID property, ABMultiValueIdentifier identifier) {
    const auto values = person.values(property);
    return identifier >= 0 && static_cast<size_t>(identifier) < values.size() ? identifier : -1;
}

// Accepts the -1 of a failed index lookup and answers an empty string, so the two calls can be
// chained without a check.
std::string ABMultiValueCopyValueAtIndex(const ABPerson& person, ABPropertyID property, long index) {
    const auto values = person.values(property);
    return index >= 0 && static_cast<size_t>(index) < values.size() ? values[static_cast<size_t>(index)] : std::string();
}

std::vector<ABPerson> ABAddressBook::allPeople() {
    std::lock_guard<std::mutex> guard(bookLock());
    return book();
}

void ABAddressBook::setPeople(std::vector<ABPerson> people) {
    std::lock_guard<std::mutex> guard(bookLock());
    book() = std::move(people);
}

bool ABAddressBook::personWithRecordID(ABRecordID recordId, ABPerson* person) {
    std::lock_guard<std::mutex> guard(bookLock());
    for (const ABPerson& p : book())
        if (p.recordId == recordId) {
            // A null person turns the call into a plain existence test. Without a match the output
            // is left untouched.
            if (person) *person = p;
            return true;
        }
    return false;
}
