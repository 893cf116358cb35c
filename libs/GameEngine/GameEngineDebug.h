#pragma once
// Logs a node tree, one line per node: the indent, then the class name.
#include "Foundation/NSObject.h"

class CCNode;

class GameEngineDebug : public NSObject {
    NS_CLASS(GameEngineDebug, NSObject)

    // The node at `indent` blanks, then each child in order three further in.
    void dumpNodes(CCNode* node, int indent) const;
};
