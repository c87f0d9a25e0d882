/*
 * Starts a program, optionally with its standard output sent to a file, then waits for it with a
 * time limit or kills it, once for Windows and once for POSIX. The constructor does not throw when
 * the start fails but leaves a message in m_Error, and Wait then returns false and Kill does
 * nothing. Wait is the one place that records the exit code and sets m_Ended, which keeps later
 * calls from touching a finished process. The destructor kills a child that has not been seen to
 * end.
 */
#include "ChildProcess.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#endif

#ifdef _WIN32

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& outputPath)
{
    std::string commandLine = "\"" + program + "\"";
    for (const std::string& argument : arguments) {
        commandLine += " \"" + argument + "\"";
    }
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    HANDLE output = INVALID_HANDLE_VALUE;
    const bool redirect = !outputPath.empty();
    if (redirect) {
        // The handle must be inheritable, or the child could not write to it.
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (output == INVALID_HANDLE_VALUE) {
            m_Error = "cannot create " + outputPath;
            return;
        }
        // This flag replaces all three standard handles, so input and error are passed on
        // explicitly.
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = output;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    PROCESS_INFORMATION process = {};
    // CreateProcessA takes a non-const command line, hence the writable, terminated copy.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    const BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, redirect ? TRUE : FALSE, 0,
                                        nullptr, nullptr, &startup, &process);
    // Read before CloseHandle, which may overwrite the error code.
    const DWORD error = GetLastError();
    if (redirect) {
        CloseHandle(output);
    }
    if (!started) {
        m_Error = "cannot start " + commandLine + " (error " + std::to_string(error) + ")";
        return;
    }
    CloseHandle(process.hThread);
    m_Process = process.hProcess;
    m_Id = process.dwProcessId;
}

ChildProcess::~ChildProcess()
{
    if (m_Process) {
        Kill();
        CloseHandle(m_Process);
    }
}

bool ChildProcess::Wait(int milliseconds)
{
    if (m_Ended || !m_Process) {
        return m_Ended;
    }
    // A negative time waits without limit. A timeout leaves m_Ended unset, so Wait can be called
    // again.
    if (WaitForSingleObject(m_Process, milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds)) !=
        WAIT_OBJECT_0) {
        return false;
    }
    DWORD code = 0;
    GetExitCodeProcess(m_Process, &code);
    m_ExitCode = static_cast<int>(code);
    m_Ended = true;
    return true;
}

void ChildProcess::Kill()
{
    if (m_Process && !m_Ended) {
        TerminateProcess(m_Process, 99);
        // TerminateProcess only requests the end; waiting makes sure it has happened and records
        // 99 as the exit code.
        Wait(-1);
    }
}

#else

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& outputPath)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!outputPath.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    }
    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno, and it does not search PATH.
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        m_Error = "cannot start " + program + " (" + strerror(error) + ")";
        return;
    }
    m_Id = static_cast<unsigned long>(pid);
}

ChildProcess::~ChildProcess()
{
    Kill();
}

bool ChildProcess::Wait(int milliseconds)
{
    if (m_Ended || m_Id == 0) {
        return m_Ended;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    int status = 0;
    for (;;) {
        // With WNOHANG the call returns 0 while the child still runs, and the loop polls about
        // every millisecond. The deadline is tested afterwards, so even Wait(0) checks once.
        const pid_t ended = waitpid(static_cast<pid_t>(m_Id), &status, milliseconds < 0 ? 0 : WNOHANG);
        if (ended == static_cast<pid_t>(m_Id)) {
            break;
        }
        // An interrupted call is tried again; other errors give up.
        if (ended < 0 && errno != EINTR) {
            return false;
        }
        if (milliseconds >= 0 && std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        if (ended == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // A child ended by a signal reports 128 plus its number, so one killed by SIGKILL (9) gives
    // 137.
    m_ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    m_Ended = true;
    return true;
}

void ChildProcess::Kill()
{
    // Once the child has been reaped its process ID may be given to another process, so m_Ended
    // must prevent a second signal. Waiting after the kill reaps the child and leaves no zombie.
    if (m_Id != 0 && !m_Ended) {
        kill(static_cast<pid_t>(m_Id), SIGKILL);
        Wait(-1);
    }
}

#endif
