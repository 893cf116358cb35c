#pragma once
// Loading a layout file from a bundle by name.
#include <string>

class NSArray;
class NSBundle;
class NSDictionary;
class NSObject;

// The top-level objects of "name.nib" in the bundle (nullptr: the main
// bundle), connected to the owner (nullptr or "" for none); nullptr when the
// file is missing or refused.
NSArray* NSBundleLoadNibNamed(NSBundle* bundle, const std::string& name, NSObject* owner, NSDictionary* options);
