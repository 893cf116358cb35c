/*
 * Walks a node tree depth first and logs each node before its children.
 */
#include "GameEngineDebug.h"

#include <string>

#include "CCNode.h"
#include "Foundation/NSLog.h"
#include "Support/CCArray.h"

NS_IMPLEMENT_CLASS(GameEngineDebug, NSObject)

void GameEngineDebug::dumpNodes(CCNode* node, int indent) const {
    if (!node) return;
    // A negative indent counts as 0, since the cast would make it a huge length.
    NSLog("%s%s", std::string(static_cast<std::size_t>(indent > 0 ? indent : 0), ' '), node->className());
    if (CCArray* children = node->children())
        for (NSObject* child : *children) dumpNodes(static_cast<CCNode*>(child), indent + 3);
}
