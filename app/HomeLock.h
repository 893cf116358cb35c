#pragma once
// One running game per home folder: two would both play on the same saved
// game, the last to write would win, and the second would take the first's
// running mark for a crash. The lock is a POSIX record lock on a file in the
// home's Library, held while the process lives (the system lets it go when
// the process ends, however it ends); the file also holds the holder's
// process id, for the message when the lock is taken.
#include <string>
#include <sys/types.h>

class HomeLock {
public:
    HomeLock() = default;
    ~HomeLock();
    HomeLock(const HomeLock&) = delete;
    HomeLock& operator=(const HomeLock&) = delete;

    enum class Result { Held, HeldByAnother, Unavailable };
    // Takes the lock of the home at `home`. HeldByAnother sets `holder` to the
    // process holding it (0 when the system does not say); Unavailable (a
    // home that cannot be written) sets `error`.
    Result acquire(const std::string& home, pid_t& holder, std::string& error);

private:
    int fd_ = -1;
};
