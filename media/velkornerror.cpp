/*
 * Keeps a failure's message and call site as its own strings, moved in through the setters and
 * copied out on reading.
 */
#include "media/velkornerror.h"

#include <utility>

VelkornError::VelkornError() : line(0) {}

VelkornError::VelkornError(std::string message, std::string file, int line) : line(0)
{
    SetMessage(std::move(message));
    SetFile(std::move(file));
    SetLine(line);
}

std::string VelkornError::GetFile() const
{
    // The substitute goes into the returned copy only; the field stays empty.
    return file.empty() ? "No file" : file;
}

std::string VelkornError::GetMessage() const
{
    return message.empty() ? "No error" : message;
}

int VelkornError::GetLine() const
{
    return line;
}

void VelkornError::SetFile(std::string text)
{
    file = std::move(text);
}

void VelkornError::SetMessage(std::string text)
{
    message = std::move(text);
}

void VelkornError::SetLine(int number)
{
    line = number;
}
