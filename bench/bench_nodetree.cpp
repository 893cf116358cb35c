// A visit of node trees of 10 to 10,000 nodes (ten children per node), with
// the transforms cached and with every node moved before each frame. Drawing
// is the empty CCNode draw; without a GL context the matrix calls are the
// driver's no-op stubs. The time per node must not grow with the tree.
#include <benchmark/benchmark.h>

#include <vector>

#include "CCNode.h"
#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/Ref.h"

namespace {

struct Tree {
    Ref<CCNode> root;
    std::vector<CCNode*> nodes;
};

Tree makeTree(int n) {
    Tree tree;
    tree.root = CCNode::node();
    tree.nodes.push_back(tree.root);
    for (int i = 1; i < n; ++i) {
        CCNode* node = CCNode::node();
        node->setPosition(CGPointMake(i % 100, i / 100));
        node->setRotation(static_cast<float>(i % 360));
        node->setContentSize(CGSizeMake(16, 16));
        node->setAnchorPoint(CGPointMake(0.5f, 0.5f));
        tree.nodes[(i - 1) / 10]->addChild(node, (i % 3) - 1);
        tree.nodes.push_back(node);
    }
    return tree;
}

void BM_VisitCached(benchmark::State& state) {
    NSAutoreleasePool pool;
    const int n = static_cast<int>(state.range(0));
    Tree tree = makeTree(n);
    for (auto _ : state) tree.root->visit();
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_VisitMoving(benchmark::State& state) {
    NSAutoreleasePool pool;
    const int n = static_cast<int>(state.range(0));
    Tree tree = makeTree(n);
    float offset = 0;
    for (auto _ : state) {
        offset += 1;
        for (CCNode* node : tree.nodes) node->setPosition(CGPointMake(offset, offset));
        tree.root->visit();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_VisitCached)->RangeMultiplier(10)->Range(10, 10000);
BENCHMARK(BM_VisitMoving)->RangeMultiplier(10)->Range(10, 10000);

BENCHMARK_MAIN();
