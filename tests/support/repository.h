#ifndef REPOSITORY_H
#define REPOSITORY_H

#include <string>

// The repository's root, as an absolute path.
std::string RepositoryRoot();
// A file of the repository, by its path from the repository's root.
std::string RepositoryFile(const std::string& path);

// The whole content of a file, byte for byte; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// The number of the one line of a repository source file (a path from the repository's root,
// as error reports name it) that contains the text. None or several such lines fail the test
// and give 0.
int SourceLine(const std::string& file, const std::string& text);

#endif
