#ifndef EXPECT_ERROR_H
#define EXPECT_ERROR_H

#include <gtest/gtest.h>

#include <string>

#include "media/velkornerror.h"

// Runs the call and expects it to throw a VelkornError with exactly this message and call site.
template <typename Call>
void ExpectError(Call call, const std::string& message, const std::string& file, int line)
{
    try {
        call();
        ADD_FAILURE() << "no error; expected \"" << message << "\"";
    } catch (const VelkornError& error) {
        EXPECT_EQ(error.GetMessage(), message);
        EXPECT_EQ(error.GetFile(), file);
        EXPECT_EQ(error.GetLine(), line);
    }
}

#endif
