/*
 * Registers the call counter's class and its "fired" selector once, outside the header that
 * several tests can include.
 */
#include "WidgetFixtures.h"

NS_IMPLEMENT_CLASS(WidgetCallCounter, NSObject, cls.method("fired", &WidgetCallCounter::fired);)
