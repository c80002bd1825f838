#ifndef VELKORNERROR_H
#define VELKORNERROR_H

#include <string>

// The call site of the line this is written on: every library operation takes it first.
#define VK_HERE __FILE__, __LINE__

// The one error value of the library: a fixed message and the call site it was raised for.
class VelkornError {
public:
    VelkornError();
    VelkornError(std::string message, std::string file, int line);

    std::string GetFile() const;
    std::string GetMessage() const;
    int GetLine() const;

    void SetFile(std::string text);
    void SetMessage(std::string text);
    void SetLine(int number);

private:
    std::string file;
    int line;
    std::string message;
};

#endif
