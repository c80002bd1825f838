#include "repository.h"

#include <gtest/gtest.h>

#include <fstream>

std::string RepositoryFile(const std::string& path)
{
    return std::string(DROVNA_SOURCE_DIR) + "/" + path;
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
