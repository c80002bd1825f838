#ifndef INSTALLATION_H
#define INSTALLATION_H

// What the install and package tests share: scratch folders, shell commands, the files that an
// installation holds, and the installed sandbox started and used as a user would.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "quoted.h"

namespace installation {

// A new folder under the temporary directory, removed with everything in it.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // The folder itself, or a path inside it.
    std::string Path(const std::string& relative = "") const;
    // Makes a folder inside (with its parents) and gives its path.
    std::string Folder(const std::string& relative) const;

private:
    std::string path;
};

// A shell command's exit status and standard output.
struct Output {
    int status;
    std::string text;
};
Output Shell(const std::string& command);

// Installs the build into the prefix with `cmake --install`; a failure fails the test.
void Install(const std::string& prefix);

// A file of an installation: its path from the prefix and whether it is executable.
struct InstalledFile {
    std::string path;
    bool executable;
    bool operator==(const InstalledFile& other) const;
    bool operator<(const InstalledFile& other) const;
};
std::ostream& operator<<(std::ostream& out, const InstalledFile& file);

// Every file that an installation holds, in order of their paths.
std::vector<InstalledFile> ExpectedFiles();
// The regular files under the folder, in order of their paths; anything else fails the test.
std::vector<InstalledFile> FilesUnder(const std::string& folder);

// The options of `appstreamcli validate` and `validate-tree` for a strict validation of the
// metainfo, which fails on every issue but those of what the project does not have yet.
std::string StrictAppStreamOptions();

// The launcher's path from the prefix.
extern const char* const Launcher;

// A command started on the X server in the working folder, as a desktop session starts
// programs, with its standard error kept.
class Started {
public:
    Started(const harness::XServer& x, const std::vector<std::string>& argv,
            const std::string& workdir, const std::vector<std::string>& env = {});
    // Exit status; -1 when it has not ended in time.
    int Wait(std::chrono::milliseconds limit = std::chrono::seconds(20));
    bool Running() { return process->Running(); }
    std::string Stderr() const;

private:
    Scratch scratch;
    std::unique_ptr<harness::Process> process;
};

// Waits for the sandbox's overlay, with the view settled and no star; then, when asked, adds a
// star with the mouse and waits for the overlay to count it; then quits with ESC, which must end
// it with status 0 and nothing on its standard error.
void UseAndQuit(harness::XServer& x, Started& sandbox, bool addStar);

}  // namespace installation

#endif
