/*
 * Starts children with fork and exec, and follows each one until its end has been collected.
 * Running, Wait, Kill and Stop all rely on Reap, which records the status once and sets `ended`;
 * after that the pid is no longer waited for or signalled. StartAndAwaitLine builds on Process
 * with a pipe as the child's output, while WaitFor polls any condition on its own.
 */
#include "process.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace harness {

using namespace std::chrono_literals;

#ifdef DROVNA_EMULATED
const bool Emulated = true;
#else
const bool Emulated = false;
#endif

std::vector<std::string> BuiltProgram(const std::string& path)
{
    // The included text supplies the leading elements of the list, so the path always comes last,
    // after whatever they hold.
    std::vector<std::string> command = {
#include "emulator.inc"
    };
    command.push_back(path);
    return command;
}

namespace {

// In the child, before it runs the program. What is dropped from the bounding set stays dropped
// across exec, also for root; a child of a user has nothing to drop and ignores the refusal.
void Confine(const Limits& limits)
{
    if (limits.userPermissions) {
        prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
    }
}

}  // namespace

Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& workdir, const std::string& stderrPath, int stdoutFd,
                 const Limits& limits)
    : pid(-1), ended(false), status(-1)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    // A setting replaces the inherited one of the same name. The key keeps its '=', so "DISPLAY="
    // does not match a longer name that begins alike. Replaced entries are emptied here and left
    // out of envp below.
    for (const std::string& setting : env) {
        const std::string key = setting.substr(0, setting.find('=') + 1);
        for (std::string& existing : environment)
            if (existing.compare(0, key.size(), key) == 0) existing.clear();
        environment.push_back(setting);
    }
    // These arrays only point into argv and environment, which must stay unchanged until the exec.
    // They are built before the fork, so the child need not allocate memory for them.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& setting : environment)
        if (!setting.empty()) envp.push_back(const_cast<char*>(setting.c_str()));
    envp.push_back(nullptr);

    pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        setpgid(0, 0);
        // Should the harness itself be killed, its X server and program go with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The child leaves with _exit, which skips the exit handlers and stdio buffers copied from
        // the parent. Status 126 means that the directory could not be entered, 127 that the exec
        // failed.
        if (!workdir.empty() && chdir(workdir.c_str()) != 0) _exit(126);
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(stdoutFd >= 0 ? stdoutFd : devnull, 1);
        const int err = stderrPath.empty()
                            ? devnull
                            : open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        Confine(limits);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    // Both sides set the group, so it exists whichever runs first, and Kill can address it as soon
    // as the constructor returns.
    setpgid(pid, pid);
}

Process::~Process()
{
    Kill();
}

bool Process::Reap(int options)
{
    int waitStatus = 0;
    rusage usage{};
    // With WNOHANG, wait4 returns 0 while the child still runs, and nothing is recorded.
    if (wait4(pid, &waitStatus, options, &usage) != pid) return false;
    ended = true;
    exited = WIFEXITED(waitStatus);
    // A death by signal is reported as a shell would: SIGKILL, number 9, gives 137. Exited() tells
    // it from an ordinary exit with the same number.
    status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
    // Linux gives ru_maxrss in units of 1024 bytes, hence the shift.
    peakResident = static_cast<std::uint64_t>(usage.ru_maxrss) << 10;
    return true;
}

bool Process::Running()
{
    if (ended) return false;
    Reap(WNOHANG);
    return !ended;
}

int Process::Wait(std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    // The process is checked before the clock, so one that has already ended yields its status
    // even with a limit of zero.
    while (Running()) {
        if (std::chrono::steady_clock::now() >= until) return -1;
        std::this_thread::sleep_for(5ms);
    }
    return status;
}

void Process::Kill()
{
    // Once reaped, the pid may be given to another process, so it must not be signalled again.
    if (pid <= 0 || ended) return;
    // The negative pid addresses the whole group, including what the child started there. SIGKILL
    // cannot be caught, so the Reap that follows may block.
    kill(-pid, SIGKILL);
    Reap(0);
}

void Process::Stop(std::chrono::milliseconds grace)
{
    if (pid <= 0 || !Running()) return;
    // Only the process itself gets SIGTERM; the group is killed if the grace runs out.
    kill(pid, SIGTERM);
    if (Wait(grace) < 0) Kill();
}

namespace {

// Reads one line from the descriptor, or fails when none arrives in time.
std::string ReadLine(int fd, std::chrono::milliseconds limit, const std::string& what)
{
    std::string text;
    const auto until = std::chrono::steady_clock::now() + limit;
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw std::runtime_error(what + " did not answer in time");
        pollfd ready = {fd, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check, which decides whether
        // to give up.
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[64];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) throw std::runtime_error(what + " ended before answering");
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text.substr(0, text.find('\n'));
}

}  // namespace

std::unique_ptr<Process> StartAndAwaitLine(const std::vector<std::string>& argv,
                                           const std::vector<std::string>& env, std::string& line,
                                           const std::string& what)
{
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    auto process = std::make_unique<Process>(argv, env, "", "", fds[1]);
    // The parent must drop its own writing end, or read would not report end of file when the
    // child ends without a line.
    close(fds[1]);
    try {
        line = ReadLine(fds[0], 10s, what);
    } catch (...) {
        close(fds[0]);
        // Unwinding destroys `process`, which kills the child.
        throw;
    }
    close(fds[0]);
    return process;
}

bool OnPath(const std::string& command)
{
    return std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) == 0;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    // An emulated program takes several times as long to come as far.
    const auto until = std::chrono::steady_clock::now() + (Emulated ? 3 : 1) * limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

}  // namespace harness
