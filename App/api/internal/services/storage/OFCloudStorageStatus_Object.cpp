/*
 * Holds the class definition that the status base's NS_CLASS declaration needs.
 */
#include "OFCloudStorageStatus_Object.h"

NS_IMPLEMENT_CLASS(OFCloudStorageStatus_Object, NSObject)
