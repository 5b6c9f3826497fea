// A full disk for the tests, while an object of this class lives: no file
// the process writes may grow beyond a given size. A write that would pass
// it writes what fits and then fails with EFBIG ("File too large"), as a
// write to a full disk does with ENOSPC; SIGXFSZ, which would end the
// process, is ignored meanwhile. Only the soft limit is lowered, so that
// the destructor can raise it back without privileges.
// The limit is the process's: the test must not write other files
// meanwhile that it expects to be whole.
#ifndef FILESIZELIMIT_H
#define FILESIZELIMIT_H

#include <csignal>
#include <sys/resource.h>

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        active = getrlimit(RLIMIT_FSIZE, &previous) == 0;
        if (active) {
            rlimit lowered = previous;
            lowered.rlim_cur = bytes;
            active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
        }
    }
    ~FileSizeLimit()
    {
        if (active)
            setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // False when the limit could not be set; the test should fail then.
    bool isActive() const { return active; }

    // Lifts the limit before the object ends: the disk has room again.
    void lift()
    {
        if (active)
            setrlimit(RLIMIT_FSIZE, &previous);
        active = false;
    }

private:
    rlimit previous{};
    void (*previousHandler)(int) = SIG_DFL;
    bool active = false;
};

#endif
