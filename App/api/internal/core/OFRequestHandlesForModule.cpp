#include "OFRequestHandlesForModule.h"

void OFRequestHandlesForModule::completeRequest(NSObject*) {}
