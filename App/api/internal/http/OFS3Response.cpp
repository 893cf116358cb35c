/*
 * Makes replies that hold references to the bytes and the caller's value, copying neither.
 */
#include "OFS3Response.h"

NS_IMPLEMENT_CLASS(OFS3Response, NSObject)

bool OFS3Response::initWithData(NSData* data, NSObject* userParam, int statusCode) {
    data_ = data;
    userParam_ = userParam;
    statusCode_ = statusCode;
    return true;
}

OFS3Response* OFS3Response::responseWithData(NSData* data, NSObject* userParam, int statusCode) {
    // Autoreleased: a caller keeping it beyond the pool must retain it.
    return NSMakeAutoreleased<OFS3Response>(
        [&](OFS3Response* r) { return r->initWithData(data, userParam, statusCode); });
}
