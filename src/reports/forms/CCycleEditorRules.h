#pragma once

#include <string>

namespace tavo {

/// The rules of the distribution cycle editor that need no widget: the
/// question OK asks when the e-mail carries no link, the e-mail variables,
/// their insertion at the cursor, and the quote filter of the name.
class CCycleEditorRules {
  public:
    /// The link types of the editor's box, by position.
    static constexpr int LinkTypeUNC = 1;
    static constexpr int LinkTypeURL = 2;

    /// The question OK asks before saving ("" when none): for UNC when
    /// neither subject nor body holds "&LOCATION", for URL when they hold
    /// neither "&WEBSITE" nor "&LOCATION" (letter case ignored).
    static std::string OkQuestion(int linkType, const std::string& subject,
                                  const std::string& body);

    /// The number of e-mail variables (1 to 8).
    static constexpr int VariableCount = 8;
    /// The menu entry of variable `number` (1 to 8, in the menu's order:
    /// 1, 2, 3, 4, 5, 6, 8, 7) and the text it inserts.
    static std::string VariableCaption(int number);
    static std::string VariableText(int number);
    /// The menu's entries by position (0 to 7) as variable numbers.
    static int VariableAtMenuPosition(int position);

    /// `text` with its selection [start, start + length) replaced by
    /// `insert`; `caret` becomes the position after the insertion.
    /// Positions count characters (UTF-8 code points).
    static std::string InsertAtCursor(const std::string& text, int start, int length,
                                      const std::string& insert, int& caret);

    /// The message of a quote in the cycle name, and its title.
    static constexpr const char* QuoteMessage =
        "Sorry, Single quotes and Double quotes are not allowed";
    static constexpr const char* QuoteTitle = "Invalid Character";
    /// `text` without single and double quotes; `removed` tells whether any was.
    static std::string WithoutQuotes(const std::string& text, bool& removed);
};

}  // namespace tavo
