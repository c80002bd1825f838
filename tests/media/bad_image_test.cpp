// Every file of the table of bad images loaded as the program loads its three images: as the
// font, as the pointer (drawn as it is) and as the star (drawn scaled and smoothed). Each ends in
// its fixed message with the caller's call site, or loads and draws.

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "badimages.h"
#include "expect_error.h"
#include "mediatest.h"
#include "media/velkornfont.h"
#include "media/velkornsprite.h"
#include "program.h"

namespace {

struct Case {
    BadImage image;
    ImageRole role;
};

std::ostream& operator<<(std::ostream& out, const Case& c)
{
    return out << c.image.name << " in place of " << c.role.path;
}

// The bad file under a name like the program's images; removed with the object.
class TestFile {
public:
    TestFile(const BadImage& image, const std::string& committed)
        : path(::testing::TempDir() + "drovna-bad-" + std::to_string(getpid()) + ".png")
    {
        std::filesystem::remove_all(path);
        image.place(path, committed);
    }
    ~TestFile() { std::filesystem::remove_all(path); }
    TestFile(const TestFile&) = delete;
    TestFile& operator=(const TestFile&) = delete;

    const std::string path;
};

// The calling thread without the power to read and search whatever the permissions say, which
// root has, so that a file without read permission is one for the tests as for a user. Restored
// at the end.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride()
    {
        if (syscall(SYS_capget, &header, saved) != 0) return;
        __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        restore = syscall(SYS_capset, &header, lowered) == 0;
    }
    ~WithoutPermissionOverride()
    {
        if (restore) syscall(SYS_capset, &header, saved);
    }
    WithoutPermissionOverride(const WithoutPermissionOverride&) = delete;
    WithoutPermissionOverride& operator=(const WithoutPermissionOverride&) = delete;

private:
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2] = {};
    bool restore = false;
};

const int LoadLine = 77;

class BadImageLoad : public MediaTest, public ::testing::WithParamInterface<Case> {
protected:
    void LoadFont(const std::string& path)
    {
        VelkornFont font(Site, 1, &context);
        font.Load(Site, LoadLine, path);
        font(Site, 2) << "Stars: 12, zoom 0.5\n~!" << std::endl;
        font.SetPosition(Site, 3, 5, 5);
        font.Print(Site, 4);
        font(Site, 5) << "at the edge";
        font.SetPosition(Site, 6, 1020, 760);
        font.Print(Site, 7);
    }

    void LoadPointer(const std::string& path)
    {
        VelkornSprite pointer(Site, 1, &context);
        pointer.Load(Site, LoadLine, path);
        for (const auto& [x, y] : {std::pair<Sint16, Sint16>{0, 0}, {511, 383}, {-5, 1020}})
            pointer.Draw(Site, 2, x, y);
    }

    // At the sizes of the lightest and the heaviest star, and of a merged one.
    void LoadStar(const std::string& path)
    {
        VelkornSprite star;
        star.SetVelkorn(Site, 1, &context);
        star.Load(Site, LoadLine, path);
        star.SetFiltering(Site, 2, true);
        for (const double scale : {0.2, 0.95, 3.0}) star.Scale(Site, 3, 512, 384, scale, scale);
    }

    void Load(const std::string& path)
    {
        switch (GetParam().role.use) {
            case ImageRole::Font:
                LoadFont(path);
                break;
            case ImageRole::Pointer:
                LoadPointer(path);
                break;
            case ImageRole::Star:
                LoadStar(path);
                break;
        }
    }
};

TEST_P(BadImageLoad, EndsInItsMessageOrLoadsAndDraws)
{
    const Case& c = GetParam();
    const TestFile file(c.image, ReadFile(RepositoryFile(c.role.path)));
    const WithoutPermissionOverride asAUser;
    const std::string& message = c.role.use == ImageRole::Font ? c.image.asFont : c.image.asSprite;
    if (message.empty())
        Load(file.path);
    else
        ExpectError([&] { Load(file.path); }, message, Site, LoadLine);
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (const BadImage& image : BadImages())
        for (const ImageRole& role : ImageRoles) cases.push_back({image, role});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, BadImageLoad, ::testing::ValuesIn(AllCases()));

}  // namespace
