/*
 * Feeds operations from one shared list to worker threads that are started on demand and kept
 * until the queue is destroyed. A worker moves an operation from queue_ to running_, runs it with
 * lock_ released, then drops it. lock_ guards both lists, the busy count and the limit; work_
 * signals new work, a freed slot or a changed limit, and idle_ signals that both lists are empty.
 */
#include "Foundation/NSOperationQueue.h"

#include <algorithm>

#include "Foundation/NSAutoreleasePool.h"
#include "Foundation/NSException.h"

NS_IMPLEMENT_CLASS(NSOperationQueue, NSObject)

NSOperationQueue::~NSOperationQueue() {
    {
        std::lock_guard g(lock_);
        shuttingDown_ = true;
        // Workers empty the queue before they exit, and a cancelled operation passes through
        // start() without running main(), so the joins below do not wait for queued work to be
        // carried out.
        for (auto& op : queue_) op->cancel();
    }
    work_.notify_all();
    for (auto& t : workers_) t.join();
}

int NSOperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard g(lock_);
    return maxConcurrent_;
}

void NSOperationQueue::setMaxConcurrentOperationCount(int n) {
    {
        std::lock_guard g(lock_);
        maxConcurrent_ = n;
    }
    work_.notify_all();
}

void NSOperationQueue::addOperation(NSOperation* op) {
    if (!op) return;
    std::lock_guard g(lock_);
    queue_.emplace_back(op);
    // Zero or a negative limit means one worker per core; hardware_concurrency() may answer 0,
    // hence the floor of 1. With two workers and one busy, a new operation gives 1 + 1 > 2, which
    // is false, so the idle worker takes it.
    int limit = maxConcurrent_ > 0 ? maxConcurrent_ : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // A worker per concurrent slot, started as work arrives; idle workers wait.
    if (static_cast<int>(workers_.size()) < limit && busy_ + static_cast<int>(queue_.size()) > static_cast<int>(workers_.size()))
        workers_.emplace_back([this] { workerLoop(); });
    work_.notify_one();
}

void NSOperationQueue::addOperationWithBlock(std::function<void()> block) {
    addOperation(NSBlockOperation::blockOperationWithBlock(std::move(block)));
}

std::size_t NSOperationQueue::operationCount() const {
    std::lock_guard g(lock_);
    return queue_.size() + running_.size();
}

void NSOperationQueue::cancelAllOperations() {
    std::lock_guard g(lock_);
    for (auto& op : queue_) op->cancel();
    for (auto& op : running_) op->cancel();
}

void NSOperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock g(lock_);
    idle_.wait(g, [this] { return queue_.empty() && running_.empty(); });
}

void NSOperationQueue::workerLoop() {
    std::unique_lock g(lock_);
    for (;;) {
        work_.wait(g, [this] {
            int limit = maxConcurrent_ > 0 ? maxConcurrent_ : 1 << 30;
            return shuttingDown_ || (!queue_.empty() && busy_ < limit);
        });
        if (shuttingDown_ && queue_.empty()) return;
        if (queue_.empty()) continue;
        Ref<NSOperation> op = queue_.front();
        queue_.pop_front();
        running_.push_back(op);
        ++busy_;
        g.unlock();
        {
            NSAutoreleasePool pool;
            try {
                op->start();
            } catch (const std::exception& e) {
                NSException::reportUncaught(e);
                std::_Exit(1);
            }
        }
        g.lock();
        --busy_;
        running_.erase(std::find(running_.begin(), running_.end(), op));
        // lock_ is not recursive: an operation whose destructor calls back into this queue would
        // deadlock if it were released under the lock.
        g.unlock();
        op = nullptr;  // released outside the lock
        g.lock();
        if (queue_.empty() && running_.empty()) idle_.notify_all();
        work_.notify_one();
    }
}
