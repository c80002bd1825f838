// The Debian package that cpack makes of the build (the test "package_build" makes it before
// these run): its name, fields, files and dependencies, and its launcher unpacked into a scratch
// root and started from an unrelated folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "installation.h"

using namespace installation;
namespace fs = std::filesystem;

namespace {

std::string Trimmed(const std::string& text)
{
    const std::size_t end = text.find_last_not_of(" \n");
    return end == std::string::npos ? "" : text.substr(0, end + 1);
}

std::string Architecture()
{
    return Trimmed(Shell("dpkg --print-architecture").text);
}

std::string Package()
{
    return std::string(DROVNA_PACKAGE_DIR) + "/drovna_" + DROVNA_VERSION + "_" + Architecture() +
           ".deb";
}

std::string Field(const std::string& name)
{
    return Trimmed(Shell("dpkg-deb --field " + Quoted(Package()) + " " + name).text);
}

// The package names of a Depends field, without versions or alternatives.
std::set<std::string> Names(const std::string& depends)
{
    std::set<std::string> names;
    std::istringstream in(depends);
    for (std::string entry; std::getline(in, entry, ',');) {
        std::istringstream words(entry);
        std::string name;
        words >> name;
        names.insert(name);
    }
    return names;
}

// The package that holds the file; empty when none does. Since /usr was merged into /, dpkg may
// know the file by the other one of its two paths.
std::string OwnerOf(const std::string& path)
{
    const bool inUsr = path.rfind("/usr/", 0) == 0;
    for (const std::string& known : {path, inUsr ? path.substr(4) : "/usr" + path}) {
        const Output owner =
            Shell("dpkg -S " + Quoted(known) + " 2>/dev/null | sed -n '1s/[:,].*//p'");
        if (!Trimmed(owner.text).empty()) return Trimmed(owner.text);
    }
    return "";
}

class Unpacked : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(Package())) << Package() << " was not made";
        const Output unpack =
            Shell("dpkg-deb -x " + Quoted(Package()) + " " + Quoted(root) + " 2>&1");
        ASSERT_EQ(unpack.status, 0) << unpack.text;
    }

    Scratch scratch;
    const std::string root = scratch.Folder("root");
};

}  // namespace

TEST(Package, IsNamedAndVersionedAfterTheProject)
{
    ASSERT_TRUE(fs::exists(Package())) << Package() << " was not made";
    EXPECT_EQ(Field("Package"), "drovna");
    EXPECT_EQ(Field("Version"), DROVNA_VERSION);
    EXPECT_EQ(Field("Architecture"), Architecture());
    EXPECT_EQ(Field("Section"), "games");
}

TEST_F(Unpacked, HoldsTheInstalledFilesUnderUsr)
{
    std::vector<InstalledFile> expected;
    for (const InstalledFile& file : ExpectedFiles())
        expected.push_back({"usr/" + file.path, file.executable});
    EXPECT_EQ(FilesUnder(root), expected);
}

// As lintian validates the package's AppStream metadata, with the metainfo beside the desktop
// entry and the icons that it names, but strictly.
TEST_F(Unpacked, PassesAStrictValidationOfItsAppStreamTree)
{
    const Output run = Shell("appstreamcli validate-tree " + StrictAppStreamOptions() + " " +
                             Quoted(root) + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.text;
}

TEST_F(Unpacked, ChangelogStartsWithThisVersion)
{
    const Output newest =
        Shell("gzip -dc " + Quoted(root + "/usr/share/doc/drovna/changelog.gz") + " | head -n 1");
    EXPECT_EQ(newest.text.rfind("drovna (" + std::string(DROVNA_VERSION) + ") ", 0), 0u)
        << newest.text;
}

// Every shared library that the program links comes from a package that the package depends on.
TEST_F(Unpacked, DependsOnThePackagesOfTheProgramsLibraries)
{
    const std::set<std::string> depends = Names(Field("Depends"));
    const std::string program = Quoted(root + "/usr/lib/games/drovna/drovna");
    const Output needed =
        Shell("readelf --dynamic " + program + " | sed -n 's/.*(NEEDED).*\\[\\(.*\\)\\]$/\\1/p'");
    ASSERT_EQ(needed.status, 0);
    std::istringstream libraries(needed.text);
    int count = 0;
    for (std::string library; std::getline(libraries, library); ++count) {
        const Output path =
            Shell("ldd " + program + " | awk '$1 == \"" + library + "\" { print $3 }'");
        const std::string package = OwnerOf(Trimmed(path.text));
        ASSERT_FALSE(package.empty()) << "no package holds " << library;
        EXPECT_EQ(depends.count(package), 1u)
            << library << " is in " << package << ", which " << Field("Depends") << " leaves out";
    }
    // SDL, SDL_image, SGE, the C++ library and the C library at least.
    EXPECT_GE(count, 5);
}

TEST_F(Unpacked, LauncherRunsTheSandboxFromAnUnrelatedFolder)
{
    harness::XServer x;
    Started sandbox(x, {root + "/usr/" + Launcher}, scratch.Folder("elsewhere"));
    UseAndQuit(x, sandbox, true);
}
