/*
 * Checks the text forms of client entries: a key built from the trimmed code, and contact lines
 * led by a zero-padded number.
 */
#include "clients/forms/MClientEntries.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

TEST(ClientEntries, KeysTrimTheCodeAndContactEntriesShowSixDigits) {
    EXPECT_EQ(MClientEntries::ClientKey("  AB 1  "), "A#AB 1");
    EXPECT_EQ(MClientEntries::InvoiceContactEntry(12, "Ann"), "000012 - Ann");
    EXPECT_EQ(MClientEntries::InvoiceContactEntry(123456, ""), "123456 - ");
}

}  // namespace
}  // namespace tavo
