#pragma once
// A column of plain buttons at a point over a dimmed screen, shown modally
// on the dashboard's root controller; the delegate hears the index of the
// button pressed, or -1 for a tap on the dimmed screen. No screen opens it:
// it stands ready as a tool.
#include <string>
#include <vector>

#include "Foundation/CGGeometry.h"

class NSArray;
class OFChoiceListController;
class OFChoiceListDelegate;

class OFChoiceList {
public:
    // The controller presented (nullptr when there is no root controller).
    static OFChoiceListController* showChoiceListWithDelegate(OFChoiceListDelegate* delegate, CGPoint location,
                                                              NSArray* choices);
};
