#include <gtest/gtest.h>

#include "media/velkornerror.h"

TEST(VelkornError, DefaultAnswersSubstitutes)
{
    const VelkornError error;
    EXPECT_EQ(error.GetFile(), "No file");
    EXPECT_EQ(error.GetMessage(), "No error");
    EXPECT_EQ(error.GetLine(), 0);
}

TEST(VelkornError, EmptyTextsAnswerSubstitutesOnlyFromTheAccessors)
{
    const VelkornError empty("", "", 7);
    EXPECT_EQ(empty.GetMessage(), "No error");
    EXPECT_EQ(empty.GetFile(), "No file");

    VelkornError error("Font not loaded", "app/drovna.cpp", 7);
    error.SetFile("");
    EXPECT_EQ(error.GetFile(), "No file");
    EXPECT_EQ(error.GetMessage(), "Font not loaded");
    EXPECT_EQ(error.GetLine(), 7);
}

// The entry catches the error by value, so what it reports is a copy of what was thrown: each of
// the three as constructed, none taken for another.
TEST(VelkornError, ThrownByValueAnswersMessageFileAndLineAsConstructed)
{
    try {
        throw VelkornError("Sprite not loaded", "sim/object.cpp", -76);
    } catch (VelkornError caught) {
        EXPECT_EQ(caught.GetMessage(), "Sprite not loaded");
        EXPECT_EQ(caught.GetFile(), "sim/object.cpp");
        EXPECT_EQ(caught.GetLine(), -76);
    }
}
