#pragma once
// The result of comparing two values: the receiver is ordered before, the same
// as, or after the argument.
enum NSComparisonResult : int {
    NSOrderedAscending = -1,
    NSOrderedSame = 0,
    NSOrderedDescending = 1,
};
