#ifndef HARNESS_H
#define HARNESS_H

// Drives the built program as a user would, on a display server of its own (displays.h), through
// real input, its screen read back (captures.h); its processes are the tests' own children
// (process.h). What its frames should show, and the overlay's numbers read off them, are in
// reference.h.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "captures.h"
#include "displays.h"
#include "process.h"
#include "repository.h"

namespace harness {

// A directory with a copy of the program's data files, for runs with a file changed or missing.
class WorkDir {
public:
    WorkDir();
    ~WorkDir();
    const std::string& Path() const { return path; }
    std::string PathOf(const std::string& relative) const;
    void Write(const std::string& relative, const std::string& bytes) const;
    void Remove(const std::string& relative) const;

private:
    std::string path;
};

// The built program on an X server, run as a user would: without root's power over file
// permissions.
class Drovna {
public:
    // Starts the program with these environment settings (DISPLAY among them) in the directory,
    // run by the wrapper's command (such as valgrind and its options) when one is given.
    explicit Drovna(const std::vector<std::string>& env,
                    const std::string& workdir = RepositoryRoot(),
                    const std::vector<std::string>& wrapper = {});
    // Ends the program with SIGTERM as a user's `kill` does, and kills it only when it does not
    // end in time.
    ~Drovna();
    // Exit status; -1 if it did not end in time.
    int Wait(std::chrono::milliseconds limit = std::chrono::seconds(20));
    bool Running() { return process->Running(); }
    // Whether it has ended through its own end rather than been killed by a signal.
    bool Exited() const { return process->Exited(); }
    pid_t Pid() const { return process->Pid(); }
    std::string Stderr() const;
    // Its peak resident set in bytes, once it has ended.
    std::uint64_t PeakResident() const;

private:
    std::string stderrPath;
    std::unique_ptr<Process> process;
};

// Whether the program under test is built with the sanitizers, whose bookkeeping takes memory
// of its own.
extern const bool Sanitized;

// On sdl12-compat, SDL 2's own software renderer and window framebuffer in place of its default,
// Mesa's GL renderer on Xvfb (classic SDL ignores both): for the program under memcheck, where GL
// runs dozens of times slower, and under the sanitizers, where Mesa's driver is unloaded before
// LeakSanitizer reports the set-up it keeps, so that no suppression can name it.
std::vector<std::string> SoftwareRendering();

// The settings that the program under test runs with besides its caller's: it draws on the X
// server whatever driver this process uses.
std::vector<std::string> ProgramSettings();

}  // namespace harness

#endif
