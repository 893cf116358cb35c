/*
 * Registers the class; the header gives the page's path and title.
 */
#include "OFHelpController.h"

NS_IMPLEMENT_CLASS(OFHelpController, OFWebViewController)
