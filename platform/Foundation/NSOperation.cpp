/*
 * Carries out a single piece of work, either a stored block or a selector sent to a target.
 * start() drives the overridden main() and keeps the state flags around it; an operation cancelled
 * beforehand skips main() but still ends up finished.
 */
#include "Foundation/NSOperation.h"

NS_IMPLEMENT_CLASS(NSOperation, NSObject)
NS_IMPLEMENT_CLASS(NSBlockOperation, NSOperation)
NS_IMPLEMENT_CLASS(NSInvocationOperation, NSOperation)

void NSOperation::start() {
    if (finished_) return;
    if (!cancelled_) {
        executing_ = true;
        main();
        executing_ = false;
    }
    finished_ = true;
}

NSBlockOperation* NSBlockOperation::blockOperationWithBlock(std::function<void()> block) {
    auto* op = NSCreate<NSBlockOperation>();
    op->block_ = std::move(block);
    return op;
}

void NSBlockOperation::main() {
    if (block_) block_();
}

// main() dereferences both target and selector, so neither may be null; a null argument is
// accepted.
bool NSInvocationOperation::initWithTarget(NSObject* target, SEL selector, NSObject* argument) {
    if (!target || !selector) return false;
    target_ = target;
    selector_ = selector;
    argument_ = argument;
    return true;
}

void NSInvocationOperation::main() {
    if (selector_->argumentCount() == 0)
        target_->performSelector(selector_);
    else
        target_->performSelector(selector_, NSArg(argument_.get()));
    // Release what the invocation held now, on the worker, as the platform does.
    target_ = nullptr;
    argument_ = nullptr;
}
