/*
 * Registers the base node class, whose default answers are all inline.
 */
#include "FPExtensionNode.h"

NS_IMPLEMENT_CLASS(FPExtensionNode, NSObject)
