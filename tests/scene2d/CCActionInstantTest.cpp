// Instant actions: they act when started, and the call-back family reaches
// game code through registered selectors or functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CCActionInstant.h"
#include "CCActionInterval.h"
#include "CCNode.h"
#include "CCSprite.h"
#include "Foundation/NSString.h"
#include "Foundation/Ref.h"
#include "SceneTestSupport.h"
#include "Support/CGPointExtension.h"

namespace {

// Game code called back by selector; it logs what it receives.
class Receiver : public NSObject {
    NS_CLASS(Receiver, NSObject)

    std::vector<std::string> calls;
    // Plain pointers that hold what the last call passed. They are only compared by identity and
    // keep nothing alive.
    CCNode* node = nullptr;
    // The data argument arrives as an integer wide enough for a pointer, and the test casts it
    // back to compare addresses.
    std::intptr_t data = 0;
    NSObject* object = nullptr;

    void ping() { calls.push_back("ping"); }
    void pingNode(CCNode* n) {
        calls.push_back("pingNode");
        node = n;
    }
    void pingNodeData(CCNode* n, std::intptr_t d) {
        calls.push_back("pingNodeData");
        node = n;
        data = d;
    }
    void pingObject(NSObject* o) {
        calls.push_back("pingObject");
        object = o;
    }
};

}  // namespace

// Makes the methods reachable by name. The strings must match those given to sel(), colons
// included; a name not listed here, such as "missing", cannot be called.
NS_IMPLEMENT_CLASS(Receiver, NSObject,
    cls.method("ping", &Receiver::ping);
    cls.method("pingNode:", &Receiver::pingNode);
    cls.method("pingNode:data:", &Receiver::pingNodeData);
    cls.method("pingObject:", &Receiver::pingObject);
)

namespace {

class InstantActionTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The base set-up runs first, then the node enters so that its actions are not held
        // paused.
        node->onEnter();
    }
    template <class T>
    static Ref<T> copyOf(T* action) {
        // copy() hands its caller a reference to release. Adopting it takes that reference over
        // without a further retain, so the copy dies with the Ref.
        return Ref<T>::adopt(static_cast<T*>(action->copy()));
    }

    Ref<CCNode> node = CCNode::node();
    // The object made by new already carries one reference, which adopt takes over; retaining it
    // again would leak the receiver.
    Ref<Receiver> receiver = Ref<Receiver>::adopt(new Receiver());
};

TEST_F(InstantActionTest, ActsInsideRunActionAndIsDroppedAtTheNextFrame) {
    node->runAction(CCCallFunc::actionWithTarget(receiver, sel("ping")));
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"ping"}));
    // The call has been made, yet the action stays listed until the next tick, which removes it
    // without calling again.
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    tick(0.1f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(receiver->calls.size(), 1u);
}

TEST_F(InstantActionTest, VisibilityPlacementAndFlips) {
    // No tick is needed in this part, since each of these actions does its work while runAction
    // starts it.
    node->runAction(CCHide::action());
    EXPECT_FALSE(node->visible());
    node->runAction(CCShow::action());
    EXPECT_TRUE(node->visible());
    node->runAction(CCPlace::actionWithPosition(ccp(3, 4)));
    EXPECT_EQ(node->position().x, 3.0f);
    EXPECT_EQ(node->position().y, 4.0f);

    // Two toggles in a sequence restore what was there. (Three instant
    // actions nest as (a, b) then c: the pair takes FLT_EPSILON, so c fires
    // at the second step.)
    for (bool start : {true, false}) {
        // Both starting states are tried, because a toggle that always showed or always hid the
        // node would pass for one of them.
        node->setVisible(start);
        // Starts out equal to start, so the check for !start below fails if the block never runs.
        bool between = start;
        node->runAction(CCSequence::actions(CCToggleVisibility::action(),
                                            CCCallBlockN::actionWithBlock([&](CCNode* n) { between = n->visible(); }),
                                            CCToggleVisibility::action()));
        tick(0.1f);
        tick(0.1f);
        EXPECT_EQ(between, !start);
        EXPECT_EQ(node->visible(), start);
    }

    // The sprite is not a child of node, so it has to enter by itself.
    Ref<CCSprite> sprite = CCSprite::node();
    sprite->onEnter();
    sprite->runAction(CCFlipX::actionWithFlipX(true));
    sprite->runAction(CCFlipY::actionWithFlipY(true));
    EXPECT_TRUE(sprite->flipX());
    EXPECT_TRUE(sprite->flipY());
    // The reverse of a flip sets the opposite value: true becomes false, whatever the sprite had
    // before.
    sprite->runAction(CCFlipX::actionWithFlipX(true)->reverse());
    EXPECT_FALSE(sprite->flipX());
    sprite->runAction(copyOf(CCFlipY::actionWithFlipY(false)));
    EXPECT_FALSE(sprite->flipY());
    node->runAction(CCFlipX::actionWithFlipX(true));  // not a sprite: nothing happens
}

TEST_F(InstantActionTest, ReversesAndCopies) {
    EXPECT_EQ(CCShow::action()->reverse()->className(), "CCHide");
    EXPECT_EQ(CCHide::action()->reverse()->className(), "CCShow");
    EXPECT_EQ(CCToggleVisibility::action()->reverse()->className(), "CCToggleVisibility");

    // The reverse of a place is a place at the same point.
    node->runAction(CCPlace::actionWithPosition(ccp(-7, 9))->reverse());
    EXPECT_EQ(node->position().x, -7.0f);
    EXPECT_EQ(node->position().y, 9.0f);

    CCActionInstant* instant = CCActionInstant::action();
    EXPECT_EQ(instant->duration(), 0.0f);
    // True without having been started: with a duration of 0 there is nothing to wait for.
    EXPECT_TRUE(instant->isDone());
    // The reverse is a new object even though it behaves the same, so both can be run
    // independently.
    EXPECT_NE(instant->reverse(), instant);
    EXPECT_EQ(instant->reverse()->className(), "CCActionInstant");
}

TEST_F(InstantActionTest, CallbacksReceiveWhatTheirKindPromises) {
    // Only the address is used, to see whether the pointer arrives unchanged.
    int payload = 0;
    NSString* object = NSString::stringWithString("payload");

    node->runAction(CCCallFuncN::actionWithTarget(receiver, sel("pingNode:")));
    EXPECT_EQ(receiver->node, node.get());  // the node, not the callback object

    // Cleared so that the next check cannot pass on the node left by the call before.
    receiver->node = nullptr;
    CCCallFuncND* nd = CCCallFuncND::actionWithTarget(receiver, sel("pingNode:data:"), &payload);
    // The method is already looked up when the action is made, before it runs.
    EXPECT_NE(nd->callbackMethod(), nullptr);
    node->runAction(nd);
    EXPECT_EQ(receiver->node, node.get());
    EXPECT_EQ(reinterpret_cast<int*>(receiver->data), &payload);

    node->runAction(CCCallFuncO::actionWithTarget(receiver, sel("pingObject:"), object));
    EXPECT_EQ(receiver->object, object);

    CCNode* blockNode = nullptr;
    int blockCalls = 0;
    // The blocks capture locals by reference, which works because they are called inside runAction
    // while those locals are alive.
    node->runAction(CCCallBlock::actionWithBlock([&] { ++blockCalls; }));
    node->runAction(CCCallBlockN::actionWithBlock([&](CCNode* n) { blockNode = n; }));
    EXPECT_EQ(blockCalls, 1);
    EXPECT_EQ(blockNode, node.get());

    // Each selector was called once, in the order run, and the blocks did not go through the
    // receiver.
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"pingNode", "pingNodeData", "pingObject"}));

    // execute may be sent directly.
    CCCallFunc::actionWithTarget(receiver, sel("ping"))->execute();
    EXPECT_EQ(receiver->calls.back(), "ping");
}

TEST_F(InstantActionTest, CallbacksFireInOrderInsideSequences) {
    std::vector<std::string> order;
    // what is captured by value because the parameter is gone once mark returns, while the block
    // runs later. order outlives the sequence's ticks and is shared by reference.
    auto mark = [&](const char* what) { return CCCallBlock::actionWithBlock([&, what] { order.push_back(what); }); };
    node->runAction(CCSequence::actions(mark("a"), CCDelayTime::actionWithDuration(0.5f), mark("b"),
                                        CCCallFunc::actionWithTarget(receiver, sel("ping")), mark("c")));
    // The first tick fires "a" and sets the clock to zero, so the 0.5 s delay ends at the third
    // tick of 0.25 s, not the second. Everything after the delay then fires within that one tick,
    // still in order.
    tick(0.25f);
    EXPECT_EQ(order, (std::vector<std::string>{"a"}));
    EXPECT_TRUE(receiver->calls.empty());
    tick(0.25f);
    tick(0.25f);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"ping"}));
}

TEST_F(InstantActionTest, CallbacksOwnTheirObjectsAndCopyTheirParameters) {
    NSString* object = NSString::stringWithString("x");
    // Both objects already have references from elsewhere, so the checks compare against these
    // counts and not against fixed numbers.
    const unsigned receiverBase = receiver->retainCount();
    const unsigned objectBase = object->retainCount();
    int payload = 0;
    {
        // Made with new and adopt, not with the autoreleasing factory, so that the action is
        // destroyed at the closing brace and its releases can be counted straight after.
        Ref<CCCallFuncO> o = Ref<CCCallFuncO>::adopt(new CCCallFuncO());
        o->initWithTarget(receiver, sel("pingObject:"), object);
        EXPECT_EQ(receiver->retainCount(), receiverBase + 1);
        EXPECT_EQ(object->retainCount(), objectBase + 1);

        Ref<CCCallFuncO> oCopy = copyOf(o.get());
        // The copy refers to the same object and receiver; neither is duplicated.
        EXPECT_EQ(oCopy->object(), object);
        EXPECT_EQ(oCopy->targetCallback(), receiver.get());

        Ref<CCCallFuncND> nd = Ref<CCCallFuncND>::adopt(new CCCallFuncND());
        nd->initWithTarget(receiver, sel("pingNode:data:"), &payload);
        Ref<CCCallFuncND> ndCopy = copyOf(nd.get());
        // The data pointer is copied as an address, so it must stay valid for as long as the
        // original or any copy may run.
        EXPECT_EQ(ndCopy->data(), &payload);
        EXPECT_EQ(ndCopy->className(), "CCCallFuncND");
        EXPECT_EQ(ndCopy->selector(), sel("pingNode:data:"));
    }
    // Both counts are back where they began, so the originals and their copies have each released
    // what they retained.
    EXPECT_EQ(receiver->retainCount(), receiverBase);
    EXPECT_EQ(object->retainCount(), objectBase);

    int calls = 0;
    Ref<CCCallBlock> blockCopy = copyOf(CCCallBlock::actionWithBlock([&] { ++calls; }));
    // Called on the copy alone, which shows that the copy carries the block.
    blockCopy->execute();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(CCCallBlock::actionWithBlock([&] { ++calls; })->reverse()->className(), "CCCallBlock");
}

TEST_F(InstantActionTest, DescriptionAndUnknownSelectors) {
    CCCallFunc* call = CCCallFunc::actionWithTarget(receiver, sel("ping"));
    const std::string text = call->description();
    // rfind with start position 0 can only match at the beginning, so this is a prefix test. What
    // stands between the prefix and the tag is not checked.
    EXPECT_EQ(text.rfind("<CCCallFunc = ", 0), 0u) << text;
    EXPECT_NE(text.find(" | Tag = -1 | target = Receiver | selector = ping>"), std::string::npos) << text;

    // A selector the callback's class lacks raises when called, for each kind.
    CCCallFuncND* nd = CCCallFuncND::actionWithTarget(receiver, sel("missing:data:"), nullptr);
    // Making an action with an unknown selector does not raise; the method is null and the error
    // waits until execute.
    EXPECT_EQ(nd->callbackMethod(), nullptr);
    // The cast gives both list elements the same type, without which the braced list could not be
    // deduced.
    for (CCCallFunc* action : {static_cast<CCCallFunc*>(nd), CCCallFunc::actionWithTarget(receiver, sel("missing"))}) {
        try {
            action->execute();
            // Reached only if execute returns normally. It records a failure without ending the
            // test, so the second kind is still tried.
            ADD_FAILURE() << "no exception";
        } catch (const NSException& e) {
            EXPECT_EQ(e.name(), NSInvalidArgumentException);
        }
    }

    // Without a callback object nothing is called.
    node->runAction(CCCallFunc::actionWithTarget(nullptr, sel("ping")));
    // Nothing is asserted for these two actions; the test passes if both run without an exception
    // or a crash.
    node->runAction(CCCallBlock::actionWithBlock(nullptr));
}

}  // namespace
