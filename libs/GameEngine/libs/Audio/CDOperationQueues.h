#pragma once
// Runs an operation on a new operation queue of its own. The queues are kept
// for the life of the process (finished ones are dropped as new ones come),
// so that no owner's release has to wait for its operation to end.
class NSOperation;

void CDAddOperationToNewQueue(NSOperation* operation);
