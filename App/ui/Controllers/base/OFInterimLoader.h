#pragma once
// Makes screens, cells and views by their short names for the list and
// overlay screens until the controller loader takes over: the layout file
// "NAMEControllerOf" / "NAMECellOf" / "NAMEOf" from the client's bundle, else
// the class "OFNAMEController" / "OFNAMECell". Every answer is autoreleased,
// nullptr when nothing of that name exists.
#include <string>

class NSBundle;
class NSObject;
class UIView;
class UIViewController;
class UITableViewCell;

class OFInterimLoader {
public:
    static UIViewController* load(const std::string& name, NSObject* owner = nullptr);
    // The cell's reuse identifier must be the name.
    static UITableViewCell* loadCell(const std::string& name, NSObject* owner = nullptr);
    static UIView* loadView(const std::string& name, NSObject* owner = nullptr);
    // Further places to look for layout files, after the client's and the
    // main bundle; reset forgets them.
    static void registerResourceBundle(NSBundle* bundle);
    static void resetRegisteredBundles();
};
