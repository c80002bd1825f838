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
    VelkornError error("", "", 7);
    EXPECT_EQ(error.GetMessage(), "No error");
    EXPECT_EQ(error.GetFile(), "No file");

    error.SetFile("app/drovna.cpp");
    error.SetMessage("Font not loaded");
    EXPECT_EQ(error.GetFile(), "app/drovna.cpp");
    EXPECT_EQ(error.GetMessage(), "Font not loaded");

    error.SetFile("");
    EXPECT_EQ(error.GetFile(), "No file");
    EXPECT_EQ(error.GetMessage(), "Font not loaded");
}

TEST(VelkornError, ConstructorTakesMessageFileLineInThatOrder)
{
    const VelkornError error("Sprite not loaded", "sim/object.cpp", 42);
    EXPECT_EQ(error.GetMessage(), "Sprite not loaded");
    EXPECT_EQ(error.GetFile(), "sim/object.cpp");
    EXPECT_EQ(error.GetLine(), 42);
}

TEST(VelkornError, LineIsReportedExactlyAsPassed)
{
    for (int line : {0, -1, -2147483647 - 1, 1, 2147483647}) {
        VelkornError error("m", "f", line);
        EXPECT_EQ(error.GetLine(), line);
        error.SetLine(line);
        EXPECT_EQ(error.GetLine(), line);
    }
}

TEST(VelkornError, CopyAnswersTheSame)
{
    const VelkornError original("Conversion failed", "media/velkornsprite.cpp", 99);
    VelkornError copy = original;
    EXPECT_EQ(copy.GetFile(), original.GetFile());
    EXPECT_EQ(copy.GetLine(), original.GetLine());
    EXPECT_EQ(copy.GetMessage(), original.GetMessage());
    try {
        throw copy;
    } catch (VelkornError caught) {
        EXPECT_EQ(caught.GetMessage(), "Conversion failed");
        EXPECT_EQ(caught.GetLine(), 99);
    }
}
