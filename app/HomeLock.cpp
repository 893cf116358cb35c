/*
 * Takes a write lock on a file in the home without waiting, and keeps its descriptor open for the
 * object's life, since closing it drops the lock.
 */
#include "HomeLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

HomeLock::~HomeLock() {
    if (fd_ >= 0) close(fd_);
}

HomeLock::Result HomeLock::acquire(const std::string& home, pid_t& holder, std::string& error) {
    holder = 0;
    const std::string path = home + "/Library/birdgame.lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return Result::Unavailable;
    }
    // The zeroed start and length cover the whole file, however long it grows.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fcntl(fd, F_SETLK, &whole) != 0) {
        const int why = errno;
        if (why != EACCES && why != EAGAIN) {
            error = path + ": " + std::strerror(why);
            close(fd);
            return Result::Unavailable;
        }
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        // The call overwrites probe with the blocking lock; if that has gone meanwhile, the type
        // is F_UNLCK and holder stays 0.
        if (fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) holder = probe.l_pid;
        close(fd);
        return Result::HeldByAnother;
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    // Emptied only once the lock is held, so a refused process leaves the holder's number intact.
    if (ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The number is only for people looking at the file; the lock holds without it.
    }
    fd_ = fd;
    return Result::Held;
}
