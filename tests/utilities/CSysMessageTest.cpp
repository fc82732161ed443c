/*
 * Checks the three kinds of text that GetMessage gives for a number: a fixed sentence, the
 * system's text for an errno value, or a fallback that names the number.
 */
#include "utilities/CSysMessage.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tavo {
namespace {

TEST(CSysMessage, StandInCodesHaveFixedTextsEndingWithCrLf) {
    for (long code : {2L, 5L, 38L, 53L, 122L, 234L, 259L, 1011L, 1060L, 1722L, 1783L}) {
        std::string text = CSysMessage::GetMessage(code);
        SCOPED_TRACE(code);
        // The length is checked first because size() - 2 is unsigned: for a one-character text it
        // would wrap round and substr would throw.
        ASSERT_GT(text.size(), 2u);
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        EXPECT_EQ(text.find("Unknown"), std::string::npos);
    }
    EXPECT_EQ(CSysMessage::GetMessage(2), "The file, key or value was not found.\r\n");
    EXPECT_EQ(CSysMessage::GetMessage(5), "Access was denied.\r\n");
}

TEST(CSysMessage, OtherCodesAreSystemErrorNumbers) {
    EXPECT_EQ(CSysMessage::GetMessage(EACCES), "Permission denied\r\n");
    EXPECT_EQ(CSysMessage::GetMessage(ECONNREFUSED), "Connection refused\r\n");
}

// The fallback prints the number in signed decimal and has no CR LF after it; 0x20000001 is
// 536870912 + 1.
TEST(CSysMessage, CodesWithoutTextAreUnknown) {
    // The customer bit: no system has a text for it.
    EXPECT_EQ(CSysMessage::GetMessage(0x20000001L), "Unknown Win32 Error#536870913");
    EXPECT_EQ(CSysMessage::GetMessage(-7), "Unknown Win32 Error#-7");
    EXPECT_EQ(CSysMessage::GetMessage(4000), "Unknown Win32 Error#4000");
}

}  // namespace
}  // namespace tavo
