#include "harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace harness {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

#ifdef DROVNA_SANITIZED
const bool Sanitized = true;
#else
const bool Sanitized = false;
#endif

std::vector<std::string> SoftwareRendering()
{
    return {"SDL_RENDER_DRIVER=software", "SDL_FRAMEBUFFER_ACCELERATION=0"};
}

std::vector<std::string> ProgramSettings()
{
    std::vector<std::string> settings = {"SDL_VIDEODRIVER=x11"};
    if (Sanitized) {
        const std::vector<std::string> software = SoftwareRendering();
        settings.insert(settings.end(), software.begin(), software.end());
    }
    return settings;
}

WorkDir::WorkDir()
{
    std::string pattern = (fs::temp_directory_path() / "drovna-work-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
    fs::copy(RepositoryFile("data"), fs::path(path) / "data", fs::copy_options::recursive);
}

WorkDir::~WorkDir()
{
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

std::string WorkDir::PathOf(const std::string& relative) const
{
    return (fs::path(path) / relative).string();
}

void WorkDir::Write(const std::string& relative, const std::string& bytes) const
{
    std::ofstream out(fs::path(path) / relative, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + relative);
}

void WorkDir::Remove(const std::string& relative) const
{
    fs::remove(fs::path(path) / relative);
}

Drovna::Drovna(const std::vector<std::string>& env, const std::string& workdir,
               const std::vector<std::string>& wrapper)
{
    std::string pattern = (fs::temp_directory_path() / "drovna-stderr-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    close(fd);
    stderrPath = pattern;
    std::vector<std::string> settings = ProgramSettings();
    settings.insert(settings.end(), env.begin(), env.end());
    std::vector<std::string> command = wrapper;
    const std::vector<std::string> program = BuiltProgram(DROVNA_BINARY);
    command.insert(command.end(), program.begin(), program.end());
    Limits limits;
    limits.userPermissions = true;
    process = std::make_unique<Process>(command, settings, workdir, stderrPath, -1, limits);
}

Drovna::~Drovna()
{
    process->Stop(10s);
    process.reset();
    std::remove(stderrPath.c_str());
}

int Drovna::Wait(std::chrono::milliseconds limit)
{
    return process->Wait(limit);
}

std::uint64_t Drovna::PeakResident() const
{
    return process->PeakResident();
}

std::string Drovna::Stderr() const
{
    return ReadFile(stderrPath);
}

}  // namespace harness
