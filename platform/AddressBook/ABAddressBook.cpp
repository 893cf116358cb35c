#include "ABAddressBook.h"

namespace {
std::mutex& bookLock() {
    static std::mutex lock;
    return lock;
}
std::vector<ABPerson>& book() {
    static std::vector<ABPerson> people;
    return people;
}
}  // namespace

std::vector<ABPerson> ABAddressBook::allPeople() {
    std::lock_guard<std::mutex> guard(bookLock());
    return book();
}

void ABAddressBook::setPeople(std::vector<ABPerson> people) {
    std::lock_guard<std::mutex> guard(bookLock());
    book() = std::move(people);
}
