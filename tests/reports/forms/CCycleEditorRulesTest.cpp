/*
 * Checks the text rules of the cycle editor through static calls, without opening a window. The
 * rules take plain numbers and strings and return text. The caret and the quote flag come back
 * through reference arguments, so each is checked right after the call that set it.
 */
#include "reports/forms/CCycleEditorRules.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

using Rules = CCycleEditorRules;

TEST(CCycleEditorRules, OkAsksWhenTheEmailCarriesNoLinkForItsType) {
    struct Case {
        int linkType;
        const char* subject;
        const char* body;
        bool asks;
    };
    // A UNC link is satisfied by &Location alone, a URL link by &WebSite or &Location. Either the
    // subject or the body may carry it, and case does not matter: &LOCATION counts.
    for (const Case& c : {Case{Rules::LinkTypeUNC, "see &location", "", false},
                          Case{Rules::LinkTypeUNC, "", "Dear &UserName\r\nat &LOCATION", false},
                          Case{Rules::LinkTypeUNC, "&WebSite", "", true},
                          Case{Rules::LinkTypeURL, "", "visit &WebSite", false},
                          Case{Rules::LinkTypeURL, "&Location", "", false},
                          Case{Rules::LinkTypeURL, "", "Dear &UserName", true}}) {
        EXPECT_EQ(!Rules::OkQuestion(c.linkType, c.subject, c.body).empty(), c.asks)
            << c.linkType << " " << c.subject << " " << c.body;
    }
    EXPECT_EQ(Rules::OkQuestion(Rules::LinkTypeUNC, "", ""),
              "You need to include the &Location variable in the E-mail subject or E-mail body "
              "text box if you want to include a location link in the e-mail.  To add a location "
              "link:\r\n1.) Place the cursor in the subject or body text box and then click Add "
              "variables.\r\n2.) Click Link to Location.\r\n\r\nDo you wish to go back and add a "
              "location link?");
    EXPECT_EQ(Rules::OkQuestion(Rules::LinkTypeURL, "", "")
                  .rfind("You need to include a &Website or &Location variable", 0),
              0u);
}

TEST(CCycleEditorRules, TheEightVariablesAndTheirMenuOrder) {
    const char* texts[] = {"&WebSite",    "&Location",  "&UserName",     "&UserID",
                           "&ReportName", "&CycleName", "&ReportPeriod", "&Date"};
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(Rules::VariableText(n), texts[n - 1]);
    EXPECT_EQ(Rules::VariableCaption(8), "Date report was published");
    // Menu order departs from numbering here: position 6 holds variable 8, &Date, while position 7
    // holds variable 7, &ReportPeriod.
    EXPECT_EQ(Rules::VariableAtMenuPosition(6), 8);
    EXPECT_EQ(Rules::VariableAtMenuPosition(7), 7);
    EXPECT_EQ(Rules::VariableText(9), "");
}

TEST(CCycleEditorRules, InsertsAtTheCursorReplacingTheSelection) {
    int caret = -1;
    EXPECT_EQ(Rules::InsertAtCursor("Dear  ,", 5, 0, "&UserName", caret), "Dear &UserName ,");
    EXPECT_EQ(caret, 14);
    // Positions count characters, not UTF-8 bytes: ü and ß take two bytes each, yet XX starts at
    // 6, and the caret lands at 6 + 5 = 11.
    EXPECT_EQ(Rules::InsertAtCursor("Grüße XX!", 6, 2, "&Date", caret), "Grüße &Date!");
    EXPECT_EQ(caret, 11);
    // A start and length past the end are cut to the text, so this appends.
    EXPECT_EQ(Rules::InsertAtCursor("abc", 10, 5, "&Date", caret), "abc&Date");
    bool removed = false;
    EXPECT_EQ(Rules::WithoutQuotes("Bob's \"x\"", removed), "Bobs x");
    EXPECT_TRUE(removed);
    // The flag is still true from the call before, so this shows that a text without quotes resets
    // it.
    EXPECT_EQ(Rules::WithoutQuotes("Weekly", removed), "Weekly");
    EXPECT_FALSE(removed);
}

}  // namespace
}  // namespace tavo
