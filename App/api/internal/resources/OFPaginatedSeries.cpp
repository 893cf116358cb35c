/*
 * Builds the list objects that hold a page of resources with its header. The factories start from
 * an empty series and fill it, relying on init having made the array.
 */
#include "OFPaginatedSeries.h"

#include "OFPaginatedSeriesHeader.h"

NS_IMPLEMENT_CLASS(OFPaginatedSeries, NSObject)

OFPaginatedSeries::~OFPaginatedSeries() = default;

bool OFPaginatedSeries::init() {
    // The inline accessors use mObjects without a null check, so it has to exist from here on.
    mObjects = NSMutableArray::arrayWithCapacity(8);
    return true;
}

OFPaginatedSeries* OFPaginatedSeries::paginatedSeries() { return NSCreate<OFPaginatedSeries>(); }

OFPaginatedSeries* OFPaginatedSeries::paginatedSeriesWithObject(NSObject* object) {
    OFPaginatedSeries* series = paginatedSeries();
    if (object) series->addObject(object);
    return series;
}

OFPaginatedSeries* OFPaginatedSeries::paginatedSeriesFromArray(const NSArray* objects) {
    OFPaginatedSeries* series = paginatedSeries();
    if (objects) series->mObjects->addObjectsFromArray(objects);
    return series;
}

OFPaginatedSeries* OFPaginatedSeries::paginatedSeriesFromSeries(const OFPaginatedSeries* other) {
    OFPaginatedSeries* series = paginatedSeries();
    if (!other) return series;
    series->mObjects->addObjectsFromArray(other->mObjects);
    // The header is cloned so that changing one series' page numbers leaves the other's alone.
    series->setHeader(OFPaginatedSeriesHeader::paginationHeaderClonedFrom(other->mHeader));
    return series;
}

void OFPaginatedSeries::setObjects(NSMutableArray* objects) {
    // Null becomes a fresh empty array, which keeps mObjects usable. The old header described the
    // old objects, so it goes.
    mObjects = objects ? objects : NSMutableArray::arrayWithCapacity(8);
    mHeader = nullptr;
}

void OFPaginatedSeries::setHeader(OFPaginatedSeriesHeader* header) { mHeader = header; }
void OFPaginatedSeries::setTableMetaDataObjects(NSArray* objects) { mTableMetaDataObjects = objects; }
