#pragma once
// A layout file: an XML property list describing objects to make, with the
// connections between them and to an owner.
//
//   objects   array, in order; each a dictionary: "class" (a registered
//             class), "id" (unique in the file), "frame" "{{x,y},{w,h}}",
//             "properties" (read by the class's initWithCoder), "subviews"
//             (objects of the same form; a cell's go into its content view)
//             and, for cells, "reuseIdentifier"
//   outlets   array of {from, property, to}: `from`'s registered field
//             `property` is set to `to`; "owner" names the owner
//   actions   array of {from, event, to, selector}: the control `from` sends
//             the selector, which `to`'s class registers, on the event
//             ("touchUpInside", "valueChanged", ...)
//   ownerClass  optional: the class the owner is expected to be (checks only)
//
// The file is read once and kept; each instantiation makes new objects.
// The file is untrusted: an unknown class, a missing or mistyped property,
// too deep a nesting or a frame out of range refuses the whole load (nil);
// a connection naming what its class does not register is skipped. Each is
// one log line naming the file and the object. Without an owner (nullptr or
// the empty string) the owner's connections are skipped silently.
#include <string>
#include <vector>

#include "Foundation/NSArray.h"
#include "Foundation/NSDictionary.h"
#include "Foundation/Ref.h"

class NSBundle;

class UINib : public NSObject {
    NS_CLASS(UINib, NSObject)

    static constexpr int kMaxDepth = 32;
    static constexpr size_t kMaxObjects = 4096;

    // The kept nib of a file; nullptr (and a log line) when it cannot be read.
    static UINib* nibWithContentsOfFile(const std::string& path);
    // "name.nib" in the bundle (nullptr: the main bundle).
    static UINib* nibWithNibName(const std::string& name, NSBundle* bundle);
    // From bytes, not kept; `name` stands for the file in log lines.
    static UINib* nibWithData(const void* bytes, size_t length, const std::string& name, NSBundle* bundle);
    // Forgets every kept nib (tests).
    static void forgetKeptNibs();

    // The top-level objects in order (autoreleased), or nullptr when refused.
    NSArray* instantiateWithOwner(NSObject* owner, NSDictionary* options);

    const std::string& name() const { return name_; }
    NSDictionary* contents() const { return root_.get(); }

    // Everything a check of the file finds without an owner: what a load
    // refuses or skips, plus owner connections the owner class (when given)
    // does not register. Empty when the file is sound.
    std::vector<std::string> problems();

private:
    static UINib* fromRoot(NSObject* root, const std::string& name, NSBundle* bundle, const std::string& error);

    Ref<NSDictionary> root_;
    Ref<NSBundle> bundle_;
    std::string name_;
};
