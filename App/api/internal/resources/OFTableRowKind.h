#pragma once
// What a table row of a section shows, and the index that goes with it
// (OFTableSectionDescription::gatherDataForRow).
enum OFTableRowKind : int {
    OFTableRowKindLeadingCell = 0,   // index 0
    OFTableRowKindStaticCell = 1,    // index into the static cells
    OFTableRowKindResource = 2,      // index into the page's objects
    OFTableRowKindExpandedView = 3,  // index of the resource above it
    OFTableRowKindTrailingCell = 4,  // the page's object count
    OFTableRowKindPastTheEnd = 5,    // the page's object count
};

struct OFTableRowData {
    unsigned index = 0;
    OFTableRowKind kind = OFTableRowKindPastTheEnd;
};
