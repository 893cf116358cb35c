/*
 * Holds the class definition that the success status's NS_CLASS declaration needs.
 */
#include "OFCloudStorageStatus_Ok.h"

NS_IMPLEMENT_CLASS(OFCloudStorageStatus_Ok, OFCloudStorageStatus_Object)
