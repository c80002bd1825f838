#ifndef PROCESS_H
#define PROCESS_H

// The tests' child processes: started by fork and exec in a process group of their own, with the
// powers dropped that a user's process lacks, and waited for in bounded time; the programs of
// this build started as their processor needs.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace harness {

// What a child process may do.
struct Limits {
    // Without the power to read and search files whatever their permissions, which a child of
    // root has otherwise: the program runs as a user would.
    bool userPermissions = false;
};

// A child process in a process group of its own, killed with it at destruction.
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const std::string& workdir = "", const std::string& stderrPath = "", int stdoutFd = -1,
            const Limits& limits = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return pid; }
    bool Running();
    // Whether the process has ended by returning from main or calling exit, not by a signal.
    bool Exited() const { return ended && exited; }
    // Exit status, or -1 when the process has not ended within the time.
    int Wait(std::chrono::milliseconds limit);
    void Kill();
    // Asks the process to end with SIGTERM, and kills it when it has not ended in time.
    void Stop(std::chrono::milliseconds grace);
    // The most memory the process has held at once (its peak resident set), in bytes, once it
    // has ended.
    std::uint64_t PeakResident() const { return peakResident; }

private:
    // Collects the process's end, waiting for it unless told WNOHANG; whether it had ended.
    bool Reap(int options);

    pid_t pid;
    bool ended;
    bool exited = false;
    int status;
    std::uint64_t peakResident = 0;
};

// Starts a process whose standard output comes back through a pipe, and waits for its first
// line, which `line` receives; `what` names the process in the error when none comes in time.
std::unique_ptr<Process> StartAndAwaitLine(const std::vector<std::string>& argv,
                                           const std::vector<std::string>& env, std::string& line,
                                           const std::string& what);

// Whether the command is on the search path.
bool OnPath(const std::string& command);

// The command that runs a program of this build, the path given: the program itself, or, where
// the build is for another processor than this machine's, the emulator that runs it there
// (CMAKE_CROSSCOMPILING_EMULATOR) followed by the program.
std::vector<std::string> BuiltProgram(const std::string& path);

// Whether the programs of this build run under an emulator, as those of a build for another
// processor do (BuiltProgram), many times slower than on their own processor.
extern const bool Emulated;

// Polls until the condition holds or the time is up (three times as long for an emulated
// program); answers whether it held.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds limit = std::chrono::seconds(20));

}  // namespace harness

#endif
