#include "OFSession.h"

NS_IMPLEMENT_CLASS(OFSession, NSObject)
