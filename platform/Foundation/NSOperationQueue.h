#pragma once
// A queue that runs operations on worker threads of its own, at most
// maxConcurrentOperationCount at a time (default: the number of cores), in the
// order they were added. Each operation runs inside an autorelease pool.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Foundation/NSOperation.h"

class NSOperationQueue : public NSObject {
    NS_CLASS(NSOperationQueue, NSObject)
    ~NSOperationQueue() override;

    void addOperation(NSOperation* op);
    void addOperationWithBlock(std::function<void()> block);
    void setMaxConcurrentOperationCount(int n);
    int maxConcurrentOperationCount() const;
    // Operations queued or running.
    std::size_t operationCount() const;
    void cancelAllOperations();
    void waitUntilAllOperationsAreFinished();

private:
    void workerLoop();

    mutable std::mutex lock_;
    std::condition_variable work_;
    std::condition_variable idle_;
    std::deque<Ref<NSOperation>> queue_;
    std::vector<Ref<NSOperation>> running_;
    std::vector<std::thread> workers_;
    int maxConcurrent_ = -1;
    int busy_ = 0;
    bool shuttingDown_ = false;
};
