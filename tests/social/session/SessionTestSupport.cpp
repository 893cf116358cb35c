/*
 * Holds the NS_IMPLEMENT_CLASS half that goes with the responder's NS_CLASS declaration in the
 * header.
 */
#include "SessionTestSupport.h"

NS_IMPLEMENT_CLASS(XPTestResponder, NSObject)
