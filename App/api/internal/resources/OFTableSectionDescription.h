#pragma once
// One section of a list: a title, an identifier and the page of resources it
// shows. Loading more pages merges them into the section without repeating
// what it already shows.
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSMutableArray;
class OFPaginatedSeries;

class OFTableSectionDescription : public NSObject {
    NS_CLASS(OFTableSectionDescription, NSObject)

    // Autoreleased.
    static OFTableSectionDescription* sectionWithTitle(const std::string& title, OFPaginatedSeries* page);

    const std::string& title() const { return mTitle; }
    void setTitle(const std::string& title) { mTitle = title; }
    const std::string& identifier() const { return mIdentifier; }
    void setIdentifier(const std::string& identifier) { mIdentifier = identifier; }
    OFPaginatedSeries* page() const { return mPage; }
    void setPage(OFPaginatedSeries* page);

    // Merges the other section's page into this one and answers how many
    // resources were added: all of its page when this section has none;
    // otherwise the new ones (arrayWithoutDuplicates), prepended or appended,
    // and the other page's header.
    unsigned addContentsOfSectionWhereUnique(const OFTableSectionDescription* other, bool areSortedDescending,
                                             bool shouldPrependContents);
    // The other section's resources not shown here yet (autoreleased). Ids
    // compare as 64-bit numbers; resources without id always pass; the first
    // one already shown ends the scan, dropping it and all after it.
    NSMutableArray* arrayWithoutDuplicates(const OFTableSectionDescription* other, bool areSortedDescending) const;

    ~OFTableSectionDescription() override;

private:
    std::string mTitle;
    std::string mIdentifier;
    Ref<OFPaginatedSeries> mPage;
};
