/*
 * Installs the build into a folder that a test names, lists what landed there, and starts the
 * installed program on an X server to use it and end it. Install and StrictAppStreamOptions both
 * work through Shell, which hands back a command's exit status and output. ExpectedFiles and
 * FilesUnder sort by the same operator, so that a test can compare their lists directly. A Started
 * owns one process and the folder with its standard error; UseAndQuit takes it from the first
 * overlay to its end, so each run needs a new one.
 */
#include "installation.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "program.h"
#include "reference.h"
#include "repository.h"

namespace installation {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* const Launcher = "games/drovna";

Scratch::Scratch()
{
    std::string pattern = (fs::temp_directory_path() / "drovna-install-XXXXXX").string();
    // mkdtemp replaces the six X in place, so it needs the string's own writable buffer;
    // afterwards the pattern is the real name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // Canonical, as the launcher names the paths it reports.
    path = fs::canonical(pattern).string();
}

Scratch::~Scratch()
{
    // With an error code remove_all reports a failure instead of throwing it, which in a
    // destructor would end the whole test program.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

std::string Scratch::Path(const std::string& relative) const
{
    // Only builds the name, so a test can pass a path that does not exist yet to the installation
    // or to a rename.
    return relative.empty() ? path : path + "/" + relative;
}

std::string Scratch::Folder(const std::string& relative) const
{
    fs::create_directories(Path(relative));
    return Path(relative);
}

Output Shell(const std::string& command)
{
    // The pipe carries standard output alone; callers that want the error messages too add 2>&1 to
    // the command.
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
    std::string text;
    char buffer[4096];
    std::size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
    const int status = pclose(pipe);
    // pclose gives a wait status, not an exit code: exit 1 arrives as 256 and becomes 1 here. A
    // shell ended by a signal gives -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

void Install(const std::string& prefix)
{
    const Output install = Shell(Quoted(DROVNA_CMAKE) + " --install " + Quoted(DROVNA_BUILD_DIR) +
                                 " --prefix " + Quoted(prefix) + " 2>&1");
    // A fatal assertion leaves only this function. Called from SetUp it also keeps the test body
    // from running; elsewhere the caller goes on.
    ASSERT_EQ(install.status, 0) << install.text;
}

bool InstalledFile::operator==(const InstalledFile& other) const
{
    return path == other.path && executable == other.executable;
}

bool InstalledFile::operator<(const InstalledFile& other) const
{
    // Paths are unique within a tree, so they settle the order alone; equality also compares the
    // executable flag.
    return path < other.path;
}

std::ostream& operator<<(std::ostream& out, const InstalledFile& file)
{
    return out << file.path << (file.executable ? " (executable)" : "");
}

std::vector<InstalledFile> ExpectedFiles()
{
    std::vector<InstalledFile> files = {
        {Launcher, true},
        {"lib/games/drovna/drovna", true},
        {"share/applications/drovna.desktop", false},
        {"share/doc/drovna/README.md", false},
        {"share/doc/drovna/changelog.gz", false},
        {"share/doc/drovna/copyright", false},
        {"share/doc/drovna/docs/screenshot.png", false},
        {"share/games/drovna/data/cursor.png", false},
        {"share/games/drovna/data/font.png", false},
        {"share/games/drovna/data/star.png", false},
        {"share/icons/hicolor/128x128/apps/drovna.png", false},
        {"share/icons/hicolor/48x48/apps/drovna.png", false},
        {"share/icons/hicolor/64x64/apps/drovna.png", false},
        {"share/lintian/overrides/drovna", false},
        {"share/man/man6/drovna.6.gz", false},
        {"share/metainfo/drovna.metainfo.xml", false},
    };
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<InstalledFile> FilesUnder(const std::string& folder)
{
    std::vector<InstalledFile> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        // The status of the entry itself, not of a link's target, so that a symbolic link fails
        // the check below.
        const fs::file_status status = entry.symlink_status();
        // Folders are descended into but not listed, so an empty one goes unnoticed.
        if (status.type() == fs::file_type::directory) continue;
        const std::string path = fs::relative(entry.path(), folder).string();
        EXPECT_EQ(status.type(), fs::file_type::regular) << path << " is no plain file";
        const bool executable = (status.permissions() & fs::perms::owner_exec) != fs::perms::none;
        files.push_back({path, executable});
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string StrictAppStreamOptions()
{
    // The project has no homepage yet, and no domain of its own to name the component and its
    // developers by in reverse, so the sandbox is plainly drovna and names no developer. These
    // issues are lowered to pedantic, which a strict validation passes. AppStream 0.16 reports
    // only the first and refuses to override a tag it does not know.
    const struct {
        const char* tag;
        int sinceMajor;
    } lacks[] = {
        {"cid-desktopapp-is-not-rdns", 0},
        {"url-homepage-missing", 1},
        {"developer-info-missing", 1},
    };
    const Output version = Shell("appstreamcli --version");
    // Stays -1 when the version cannot be read, which fails the test and leaves out every tag.
    int major = -1;
    EXPECT_EQ(std::sscanf(version.text.c_str(), "AppStream version: %d", &major), 1)
        << version.text;
    std::string overrides;
    for (const auto& lack : lacks) {
        // Version 0.16 gives major 0 and keeps only the first tag; 1.0 keeps all three, joined by
        // commas.
        if (major < lack.sinceMajor) continue;
        overrides += (overrides.empty() ? "" : ",") + std::string(lack.tag) + "=pedantic";
    }
    return "--no-net --strict --override=" + overrides;
}

Started::Started(const harness::XServer& x, const std::vector<std::string>& argv,
                 const std::string& workdir, const std::vector<std::string>& env)
{
    std::vector<std::string> settings = x.Environment();
    const std::vector<std::string> program = harness::ProgramSettings();
    settings.insert(settings.end(), program.begin(), program.end());
    settings.insert(settings.end(), env.begin(), env.end());
    // The scratch folder is declared before the process and so outlives it: the file is there as
    // long as the process object is.
    process = std::make_unique<harness::Process>(argv, settings, workdir, scratch.Path("stderr"));
}

int Started::Wait(std::chrono::milliseconds limit)
{
    return process->Wait(limit);
}

std::string Started::Stderr() const
{
    return ReadFile(scratch.Path("stderr"));
}

namespace {

const std::chrono::milliseconds Patience = 60s;

// Whether the overlay shows the stars, with the view settled where it starts and the number of
// calculations per frame as it starts.
bool ShowsOverlay(const harness::XServer& x, int stars)
{
    const harness::Image expected = harness::RenderText(harness::OverlayText(Settled, stars, 5));
    // Only the overlay's area counts, and one differing pixel there means not shown.
    return harness::Mismatches(x.Screenshot(), expected, harness::OverlayArea()) == 0;
}

}  // namespace

void UseAndQuit(harness::XServer& x, Started& sandbox, bool addStar)
{
    // The pointer where its image covers nothing of the overlay.
    x.MoveMouse(600, 500);
    // An early end also stops the wait, so a failed start is reported at once and not after the
    // full minute.
    harness::WaitFor([&] { return !sandbox.Running() || ShowsOverlay(x, 0); }, Patience);
    ASSERT_TRUE(sandbox.Running())
        << "it ended with status " << sandbox.Wait() << " and this on its standard error:\n"
        << sandbox.Stderr();
    ASSERT_TRUE(ShowsOverlay(x, 0)) << "no settled overlay without stars";
    if (addStar) {
        x.Hold("8");
        x.HoldButton(1);
        // The result is kept until the button and key are released, as a failed assertion would
        // return with both still held.
        const bool counted = harness::WaitFor([&] { return ShowsOverlay(x, 1); }, Patience);
        x.ReleaseButton(1);
        x.Release("8");
        ASSERT_TRUE(counted) << "the overlay never counted the star";
    }
    x.Hold("Escape");
    // Not fatal, so that the key is released in either case. Waiting first also means that
    // standard error is read whole below.
    EXPECT_EQ(sandbox.Wait(Patience), 0);
    x.Release("Escape");
    EXPECT_EQ(sandbox.Stderr(), "");
}

}  // namespace installation
