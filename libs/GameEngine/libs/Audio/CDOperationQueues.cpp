/*
 * Gives each operation its own queue and holds the queues in one process-wide list guarded by
 * g_lock. Each call first moves queues with no operations left out of the list, and they are
 * released when the function returns, after the lock is gone.
 */
#include "CDOperationQueues.h"

#include <mutex>
#include <vector>

#include "Foundation/NSOperationQueue.h"
#include "Foundation/Ref.h"

namespace {
std::mutex g_lock;
std::vector<Ref<NSOperationQueue>>& queues() {
    static std::vector<Ref<NSOperationQueue>> q;
    return q;
}
}  // namespace

void CDAddOperationToNewQueue(NSOperation* operation) {
    if (!operation) return;
    Ref<NSOperationQueue> queue = Ref<NSOperationQueue>::adopt(new NSOperationQueue());
    std::vector<Ref<NSOperationQueue>> finished;  // released outside the lock
    {
        std::lock_guard g(g_lock);
        auto& all = queues();
        for (auto it = all.begin(); it != all.end();) {
            if ((*it)->operationCount() == 0) {
                finished.push_back(std::move(*it));
                it = all.erase(it);
            } else {
                ++it;
            }
        }
        all.push_back(queue);
    }
    queue->addOperation(operation);
}
