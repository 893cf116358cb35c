#pragma once
// OS-version tests (answered once, then remembered), the hardware model, and
// reading or writing object properties by path only where the object has them.
#include <string>

class NSObject;

bool OFIsSystemVersion4_1OrLater();
bool OFIsSystemVersion4OrLater();
bool OFIsSystemVersion3_2OrLater();
bool OFIsSystemVersion3OrLater();
bool OFIsSystemVersion2();
// Forgets the remembered answers; with a version, the tests read it instead
// of the device's (an empty text returns to the device's).
void OFResetSystemVersionTests(const std::string& versionOverride = "");

// The machine's hardware identifier, as the kernel names it.
std::string OFHardwareModelString();

// Property paths: names joined by ".". A property is readable through a
// method registered under its name and writable through "setName:".
// Getter of the last value; false when a component has no getter or an
// intermediate object is nil.
bool OFTryGet(NSObject* receiver, const std::string& path, NSObject** outObject);
bool OFTrySet(NSObject* receiver, const std::string& path, NSObject* value);
NSObject* OFTryGetElseGet(NSObject* receiver, const std::string& path, const std::string& elsePath);
bool OFTrySetElseSet(NSObject* receiver, const std::string& path, NSObject* value, const std::string& elsePath,
                     NSObject* elseValue);
