/*
 * Creates a decoding context whose fields start at their in-class defaults.
 */
#include "OFJsonObjectContext.h"

NS_IMPLEMENT_CLASS(OFJsonObjectContext, NSObject)

OFJsonObjectContext* OFJsonObjectContext::context() { return NSCreate<OFJsonObjectContext>(); }
