#ifndef QUOTED_H
#define QUOTED_H

#include <string>

// The text as one word for the shell.
inline std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

#endif
