#pragma once
// Units of work for an operation queue. Subclasses override main(); a block
// operation and an invocation operation (target, selector, argument) cover the
// common cases.
#include <atomic>
#include <functional>

#include "Foundation/NSObject.h"
#include "Foundation/Ref.h"

class NSOperation : public NSObject {
    NS_CLASS(NSOperation, NSObject)

    virtual void main() {}
    // Runs main() unless cancelled, then marks the operation finished.
    void start();
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }
    bool isFinished() const { return finished_; }
    bool isExecuting() const { return executing_; }

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> executing_{false};
};

class NSBlockOperation : public NSOperation {
    NS_CLASS(NSBlockOperation, NSOperation)
    static NSBlockOperation* blockOperationWithBlock(std::function<void()> block);
    void main() override;

private:
    std::function<void()> block_;
};

// Retains its target and argument until it has run.
class NSInvocationOperation : public NSOperation {
    NS_CLASS(NSInvocationOperation, NSOperation)
    bool initWithTarget(NSObject* target, SEL selector, NSObject* argument);
    void main() override;

private:
    Ref<NSObject> target_;
    SEL selector_ = nullptr;
    Ref<NSObject> argument_;
};
