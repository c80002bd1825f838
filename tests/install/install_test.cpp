// The sandbox installed with `cmake --install` into a prefix of its own and started through its
// launcher as a user would: from an unrelated folder, through the desktop entry, through a
// link, and after the installed tree has been moved.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "installation.h"
#include "program.h"
#include "repository.h"

using namespace installation;
namespace fs = std::filesystem;

namespace {

class Installed : public ::testing::Test {
protected:
    void SetUp() override { Install(prefix); }

    std::string At(const std::string& relative) const { return prefix + "/" + relative; }

    Scratch scratch;
    const std::string prefix = scratch.Path("prefix");
    // A folder that has nothing to do with the installation, to start it from.
    const std::string elsewhere = scratch.Folder("elsewhere");
};

// The command of the desktop entry.
std::string ExecLine(const std::string& entry)
{
    std::ifstream in(entry);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Exec=", 0) == 0) return line.substr(5);
    ADD_FAILURE() << "no Exec line in " << entry;
    return "";
}

}  // namespace

TEST_F(Installed, HoldsTheExpectedFiles)
{
    EXPECT_EQ(FilesUnder(prefix), ExpectedFiles());
}

TEST_F(Installed, NoFileNamesAPathOfTheBuildOrOfTheInstallation)
{
    const std::string paths[] = {RepositoryRoot(), DROVNA_BUILD_DIR, prefix};
    for (const InstalledFile& file : FilesUnder(prefix)) {
        // The sanitizers' instrumentation keeps every source file's full path for its reports;
        // such a build is made for the tests, not for installing.
        if (DROVNA_SANITIZED && file.path == "lib/games/drovna/drovna") continue;
        const std::string path = At(file.path);
        // Compressed files are searched as they read.
        const bool compressed = fs::path(path).extension() == ".gz";
        const std::string content =
            compressed ? Shell("gzip -dc " + Quoted(path)).text : ReadFile(path);
        ASSERT_FALSE(content.empty()) << file;
        for (const std::string& named : paths)
            EXPECT_EQ(content.find(named), std::string::npos) << file << " names " << named;
    }
}

TEST_F(Installed, LauncherRunsTheSandboxFromAnUnrelatedFolder)
{
    harness::XServer x;
    Started sandbox(x, {At(Launcher)}, elsewhere);
    UseAndQuit(x, sandbox, true);
}

TEST_F(Installed, DesktopEntryStartsItThroughThePath)
{
    const std::string command = ExecLine(At("share/applications/drovna.desktop"));
    harness::XServer x;
    Started sandbox(x, {"sh", "-c", "exec " + command}, elsewhere,
                    {"PATH=" + At("games") + ":" + getenv("PATH")});
    UseAndQuit(x, sandbox, false);
}

TEST_F(Installed, LauncherRunsThroughASymbolicLink)
{
    const std::string link = scratch.Folder("bin") + "/drovna";
    fs::create_symlink(At(Launcher), link);
    harness::XServer x;
    Started sandbox(x, {link}, elsewhere);
    UseAndQuit(x, sandbox, false);
}

TEST_F(Installed, MovedInstallationRunsFromItsNewPlace)
{
    const std::string moved = scratch.Path("moved");
    fs::rename(prefix, moved);
    harness::XServer x;
    Started sandbox(x, {moved + "/" + Launcher}, elsewhere);
    UseAndQuit(x, sandbox, false);
}

TEST_F(Installed, MissingImageEndsWithTheReportAtItsLoad)
{
    harness::XServer x;
    for (const ImageRole& c : ImageRoles) {
        SCOPED_TRACE(c.path);
        fs::remove(At("share/games/drovna/") + c.path);
        Started sandbox(x, {At(Launcher)}, elsewhere);
        EXPECT_EQ(sandbox.Wait(), 1);
        const int line = SourceLine(c.file, c.call);
        ASSERT_GT(line, 0);
        EXPECT_EQ(sandbox.Stderr(),
                  Report(c.file, line, "File not found or the file is corrupted"));
        Install(prefix);
    }
}

TEST_F(Installed, LauncherNamesAMissingPartAndEndsWithStatus127)
{
    const struct {
        const char* part;
        const char* path;
    } cases[] = {
        {"the program", "lib/games/drovna/drovna"},
        {"the data folder", "share/games/drovna"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        fs::remove_all(At(c.path));
        const Output run =
            Shell("cd " + Quoted(elsewhere) + " && " + Quoted(At(Launcher)) + " 2>&1");
        EXPECT_EQ(run.status, 127);
        EXPECT_EQ(run.text, "drovna: " + std::string(c.part) + " is missing: " + At(c.path) +
                                "; drovna is not installed completely\n");
        Install(prefix);
    }
}

TEST_F(Installed, DesktopEntryMetainfoAndManualPagePassTheirCheckers)
{
    const struct {
        std::string command;
        // Whether the checker reports warnings without failing, so that it must say nothing.
        bool silent;
    } checks[] = {
        {"desktop-file-validate " + Quoted(At("share/applications/drovna.desktop")) + " 2>&1",
         true},
        {"appstreamcli validate " + StrictAppStreamOptions() + " " +
             Quoted(At("share/metainfo/drovna.metainfo.xml")) + " 2>&1",
         false},
        {"man --warnings -E UTF-8 -l -Tutf8 -Z " + Quoted(At("share/man/man6/drovna.6.gz")) +
             " 2>&1 >/dev/null",
         true},
    };
    for (const auto& check : checks) {
        const Output run = Shell(check.command);
        EXPECT_EQ(run.status, 0) << check.command << "\n" << run.text;
        if (check.silent) {
            EXPECT_EQ(run.text, "") << check.command;
        }
    }
}

TEST_F(Installed, ManFindsThePageThroughThePath)
{
    // man looks beside the folders of the path for the pages of their commands.
    const Output where = Shell("PATH=" + Quoted(At("games")) + ":\"$PATH\" man -w drovna");
    EXPECT_EQ(where.status, 0);
    EXPECT_EQ(where.text, At("share/man/man6/drovna.6.gz") + "\n");
}
