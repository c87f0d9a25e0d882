#pragma once

#include <string>
#include <vector>

// A program that a test starts and waits for: natively through posix_spawn,
// on Windows (under Wine) through CreateProcess.
class ChildProcess {
public:
    // Starts the program with the arguments (each passed as one, quoted on
    // Windows). With an output path its standard output goes into that file,
    // created or emptied; otherwise it keeps this program's.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& outputPath = std::string());
    // A child still running is killed, so that no test leaves one behind.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_Error.empty(); }
    // Why the program did not start.
    const std::string& Error() const { return m_Error; }
    // The system's process id.
    unsigned long Id() const { return m_Id; }

    // Waits up to the milliseconds for the end (a negative count: for as long
    // as it takes); true once the child has ended.
    bool Wait(int milliseconds);
    bool Ended() const { return m_Ended; }
    void Kill();
    // Once ended: the exit code (on Windows the DWORD as an int), or 128 plus
    // the signal that ended it natively.
    int ExitCode() const { return m_ExitCode; }

private:
    std::string m_Error;
    unsigned long m_Id = 0;
    bool m_Ended = false;
    int m_ExitCode = -1;
#ifdef _WIN32
    void* m_Process = nullptr;
#endif
};
