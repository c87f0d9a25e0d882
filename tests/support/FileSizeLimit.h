#pragma once

#include <sys/resource.h>

#include <functional>
#include <string>

// A child process under a file size limit, which stands in for a full disk:
// writes past the limit fail (EFBIG, with SIGXFSZ ignored), or, where the
// program under test is to ignore SIGXFSZ itself, end the child with that
// signal unless it does. The limit stays
// in the child, and so cannot cut the test's own files short; the child's
// standard output and error come back through pipes, which it does not cut
// either. Native only (fork).

constexpr rlim_t NO_FILE_SIZE_LIMIT = RLIM_INFINITY;

struct LimitedChild {
    // The child's exit code; -1 when a signal ended it.
    int status = -1;
    // The signal that ended it, 0 when it exited.
    int signal = 0;
    std::string out;
    std::string err;
};

// What the child does on SIGXFSZ before its body runs.
enum class FileSizeSignal {
    Ignored,
    Default,  // its default action: the signal ends the child
};

// Forks, and in the child sets the limit and ends with what the body returns
// (the body may also exec a program). The parent calls whileRunning, if
// given, before it reads the child's output and waits for it: there it can
// read what the child writes elsewhere.
LimitedChild RunUnderFileSizeLimit(rlim_t bytes, const std::function<int()>& body,
                                   const std::function<void()>& whileRunning = {},
                                   FileSizeSignal fileSizeSignal = FileSizeSignal::Ignored);

// The whole of what comes through the descriptor until its end; closes it.
std::string ReadUntilEnd(int descriptor);
