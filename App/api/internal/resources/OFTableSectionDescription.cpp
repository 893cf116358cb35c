#include "OFTableSectionDescription.h"

#include "Foundation/NSMutableArray.h"
#include "Foundation/NSStringUtilities.h"
#include "OFPaginatedSeries.h"
#include "OFResource.h"

NS_IMPLEMENT_CLASS(OFTableSectionDescription, NSObject)

OFTableSectionDescription::~OFTableSectionDescription() = default;

OFTableSectionDescription* OFTableSectionDescription::sectionWithTitle(const std::string& title,
                                                                       OFPaginatedSeries* page) {
    OFTableSectionDescription* section = NSCreate<OFTableSectionDescription>();
    section->setTitle(title);
    section->setPage(page);
    return section;
}

void OFTableSectionDescription::setPage(OFPaginatedSeries* page) { mPage = page; }

namespace {
long long idOf(NSObject* object) {
    auto* resource = dynamic_cast<OFResource*>(object);
    return resource ? NSStr::longLongValue(resource->resourceId()) : 0;
}
}  // namespace

NSMutableArray* OFTableSectionDescription::arrayWithoutDuplicates(const OFTableSectionDescription* other,
                                                                  bool areSortedDescending) const {
    NSMutableArray* kept = NSMutableArray::array();
    if (!other || !other->page()) return kept;
    for (NSObject* candidate : *other->page()->objects()) {
        long long newId = idOf(candidate);
        if (newId != 0 && mPage) {
            for (NSObject* shown : *mPage->objects()) {
                long long shownId = idOf(shown);
                if (areSortedDescending && shownId < newId) break;
                if (shownId == newId) return kept;
            }
        }
        kept->addObject(candidate);
    }
    return kept;
}

unsigned OFTableSectionDescription::addContentsOfSectionWhereUnique(const OFTableSectionDescription* other,
                                                                    bool areSortedDescending,
                                                                    bool shouldPrependContents) {
    if (!other) return 0;
    if (!mPage) {
        setPage(other->page());
        return mPage ? mPage->count() : 0;
    }
    NSMutableArray* added = arrayWithoutDuplicates(other, areSortedDescending);
    unsigned count = added->count();
    if (count == 0) return 0;
    if (shouldPrependContents) {
        added->addObjectsFromArray(mPage->objects());
        mPage->setObjects(added);
    } else {
        mPage->objects()->addObjectsFromArray(added);
    }
    mPage->setHeader(other->page() ? other->page()->header() : nullptr);
    return count;
}
