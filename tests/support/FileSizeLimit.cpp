/*
 * Runs a function in a forked child under a file size limit and collects its output and how it
 * ended. Two pipes carry the child's stdout and stderr, which the parent reads to the end before
 * waiting for it. A failed pipe or fork fails the test.
 */
#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

// The child's exit when the limit cannot be set.
constexpr int NO_LIMIT_SET = 120;

} // namespace

std::string ReadUntilEnd(int descriptor)
{
    std::string text;
    char buffer[512];
    for (ssize_t count; (count = read(descriptor, buffer, sizeof(buffer))) > 0;) {
        text.append(buffer, static_cast<size_t>(count));
    }
    close(descriptor);
    return text;
}

LimitedChild RunUnderFileSizeLimit(rlim_t bytes, const std::function<int()>& body,
                                   const std::function<void()>& whileRunning, FileSizeSignal fileSizeSignal)
{
    LimitedChild result;
    int out[2];
    int err[2];
    if (pipe(out) != 0) {
        ADD_FAILURE() << "no pipe: " << strerror(errno);
        return result;
    }
    if (pipe(err) != 0) {
        ADD_FAILURE() << "no pipe: " << strerror(errno);
        close(out[0]);
        close(out[1]);
        return result;
    }
    // Output still buffered here would be copied into the child and could appear twice.
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(out[1]);
        close(err[0]);
        close(err[1]);
        // When ignored, a write past the limit fails with EFBIG instead of killing the child.
        signal(SIGXFSZ, fileSizeSignal == FileSizeSignal::Ignored ? SIG_IGN : SIG_DFL);
        rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            _exit(NO_LIMIT_SET);
        }
        // _exit flushes no stdio buffers, so the body must flush what it prints.
        _exit(body());
    }
    // If the parent kept these write ends, ReadUntilEnd would never see the end.
    close(out[1]);
    close(err[1]);
    if (child < 0) {
        ADD_FAILURE() << "no child: " << strerror(errno);
        close(out[0]);
        close(err[0]);
        return result;
    }
    if (whileRunning) {
        whileRunning();
    }
    result.err = ReadUntilEnd(err[0]);
    result.out = ReadUntilEnd(out[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    // Exit code 3 gives status 3 and signal 0; a killed child gives -1 and the signal's number.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}
