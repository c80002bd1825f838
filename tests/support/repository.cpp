/*
 * Resolves paths against the source directory compiled in as DROVNA_SOURCE_DIR, reads whole files,
 * and looks up the line number of a text in a source file.
 */
#include "repository.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

std::string RepositoryRoot()
{
    return DROVNA_SOURCE_DIR;
}

std::string RepositoryFile(const std::string& path)
{
    return RepositoryRoot() + "/" + path;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

int SourceLine(const std::string& file, const std::string& text)
{
    std::ifstream in(RepositoryFile(file));
    EXPECT_TRUE(in) << file;
    std::string content;
    int found = 0;
    int matches = 0;
    for (int number = 1; std::getline(in, content); ++number) {
        if (content.find(text) == std::string::npos) continue;
        found = number;
        ++matches;
    }
    if (matches == 1) return found;
    ADD_FAILURE() << matches << " lines of " << file << " contain \"" << text << "\"";
    return 0;
}
