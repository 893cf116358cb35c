/*
 * Gives landscape nodes their name and type, and reads description values with a check of their
 * class. A null dictionary, an absent key or a value of another class yields 0, false or nullptr
 * instead of an error.
 */
#include "GameEngineLandscapeNode.h"

#include "Foundation/NSDictionary.h"
#include "Foundation/NSNumber.h"
#include "Foundation/NSString.h"

NS_IMPLEMENT_CLASS(GameEngineLandscapeNode, NSObject)

bool GameEngineLandscapeNode::initWithDict(NSDictionary* dict, int type) {
    if (!NSObject::init()) return false;
    // Without a "Name" string the node keeps the name it had.
    if (const std::string* name = stringOf(dict, "Name")) name_ = *name;
    type_ = type;
    return true;
}

int GameEngineLandscapeNode::intOf(NSDictionary* dict, const char* key) {
    NSObject* v = dict ? dict->objectForKey(key) : nullptr;
    // Text is not converted: a value stored as the string "12" reads as 0.
    if (auto* n = dynamic_cast<NSNumber*>(v)) return n->intValue();
    return 0;
}

float GameEngineLandscapeNode::floatOf(NSDictionary* dict, const char* key) {
    NSObject* v = dict ? dict->objectForKey(key) : nullptr;
    if (auto* n = dynamic_cast<NSNumber*>(v)) return n->floatValue();
    return 0;
}

bool GameEngineLandscapeNode::boolOf(NSDictionary* dict, const char* key) {
    NSObject* v = dict ? dict->objectForKey(key) : nullptr;
    if (auto* n = dynamic_cast<NSNumber*>(v)) return n->boolValue();
    return false;
}

const std::string* GameEngineLandscapeNode::stringOf(NSDictionary* dict, const char* key) {
    NSObject* v = dict ? dict->objectForKey(key) : nullptr;
    // Points into the string object itself, so it is valid only while that object lives; copy it
    // to keep it. Unlike an empty string, nullptr means there was no text.
    if (auto* s = dynamic_cast<NSString*>(v)) return &s->string();
    return nullptr;
}
