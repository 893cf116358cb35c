#pragma once
// The result of every OAuth action: the resources of one page (or the table
// sections of a sectioned reply) in server order, the page header, table
// metadata and the reply's HTTP status.
#include "Foundation/NSMutableArray.h"
#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSArray;
class OFPaginatedSeriesHeader;

class OFPaginatedSeries : public NSObject {
    NS_CLASS(OFPaginatedSeries, NSObject)

    // All autoreleased.
    static OFPaginatedSeries* paginatedSeries();
    static OFPaginatedSeries* paginatedSeriesWithObject(NSObject* object);
    static OFPaginatedSeries* paginatedSeriesFromArray(const NSArray* objects);
    // A new objects array and a copy of the header; status and metadata stay behind.
    static OFPaginatedSeries* paginatedSeriesFromSeries(const OFPaginatedSeries* other);
    bool init() override;

    unsigned count() const { return mObjects->count(); }
    NSObject* objectAtIndex(unsigned index) const { return mObjects->objectAtIndex(index); }
    void addObject(NSObject* object) { mObjects->addObject(object); }
    void prependObject(NSObject* object) { mObjects->insertObject(object, 0); }
    NSMutableArray* objects() const { return mObjects; }
    // Replaces the objects and drops the header.
    void setObjects(NSMutableArray* objects);

    auto begin() const { return mObjects->begin(); }
    auto end() const { return mObjects->end(); }

    int httpResponseStatusCode() const { return mHttpResponseStatusCode; }
    void setHttpResponseStatusCode(int code) { mHttpResponseStatusCode = code; }
    OFPaginatedSeriesHeader* header() const { return mHeader; }
    void setHeader(OFPaginatedSeriesHeader* header);
    NSArray* tableMetaDataObjects() const { return mTableMetaDataObjects; }
    void setTableMetaDataObjects(NSArray* objects);

    ~OFPaginatedSeries() override;

private:
    Ref<NSMutableArray> mObjects;
    int mHttpResponseStatusCode = -1;
    Ref<OFPaginatedSeriesHeader> mHeader;
    Ref<NSArray> mTableMetaDataObjects;
};
