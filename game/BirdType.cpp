#include "BirdType.h"

#include <cctype>

NS_IMPLEMENT_CLASS(BirdType, NSObject)

bool BirdType::initWithName(const std::string& name) {
    if (!NSObject::init()) return false;
    name_ = name;
    internalName_ = name;
    for (char& c : internalName_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return true;
}
