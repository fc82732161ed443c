/*
 * Works out the cycle editor's texts and positions without touching a widget or keeping state. A
 * menu position passes through `VariableAtMenuPosition` to a variable number, `VariableText` turns
 * that into the text, and `InsertAtCursor` places it and reports the new caret. `OkQuestion` looks
 * for those same texts in the finished e-mail.
 */
#include "reports/forms/CCycleEditorRules.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tavo {

namespace {

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

struct Variable {
    const char* caption;
    const char* text;
};

// Variable `number` sits at index `number - 1`. `VariableCount` bounds the lookups into this
// array, so the two must change together.
constexpr std::array<Variable, 8> Variables{{{"Link to Reporting Web Site", "&WebSite"},
                                             {"Link to Location", "&Location"},
                                             {"User Name", "&UserName"},
                                             {"User ID", "&UserID"},
                                             {"Report Name", "&ReportName"},
                                             {"Report Cycle Name", "&CycleName"},
                                             {"Report Period", "&ReportPeriod"},
                                             {"Date report was published", "&Date"}}};

/// The byte offset of code point `index` in UTF-8 `text` (its size past the end).
std::size_t ByteOffset(const std::string& text, int index) {
    std::size_t offset = 0;
    for (int i = 0; i < index && offset < text.size(); ++i) {
        ++offset;
        // Bytes of the form 10xxxxxx continue a character, so they are skipped with its first
        // byte: for "é" (two bytes) index 1 gives offset 2.
        while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
            ++offset;
    }
    return offset;
}

int CodePoints(const std::string& text) {
    int count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

}  // namespace

std::string CCycleEditorRules::OkQuestion(int linkType, const std::string& subject,
                                          const std::string& body) {
    // The line break keeps a variable from forming across the join, as with a subject ending in
    // "&Loca" and a body starting with "tion".
    const std::string both = Upper(subject) + "\n" + Upper(body);
    const bool location = both.find("&LOCATION") != std::string::npos;
    const bool website = both.find("&WEBSITE") != std::string::npos;
    // "&WebSite" alone does not satisfy this link type, whereas either variable satisfies the URL
    // check below. Other link types get no question.
    if (linkType == LinkTypeUNC && !location) {
        return "You need to include the &Location variable in the E-mail subject or E-mail body "
               "text box if you want to include a location link in the e-mail.  To add a "
               "location link:\r\n1.) Place the cursor in the subject or body text box and then "
               "click Add variables.\r\n2.) Click Link to Location.\r\n\r\nDo you wish to go back "
               "and add a location link?";
    }
    if (linkType == LinkTypeURL && !location && !website) {
        return "You need to include a &Website or &Location variable in the E-mail subject or "
               "E-mail body text box if you want to include a link in the e-mail.  To add a "
               "link:\r\n1.) Place the cursor in the subject or body text box and then click the "
               "Add variables.\r\n2.) Click Link to Reporting Web Site or Link to "
               "Location.\r\n\r\nDo you wish to go back and add a link?";
    }
    return {};
}

std::string CCycleEditorRules::VariableCaption(int number) {
    if (number < 1 || number > VariableCount) return {};
    return Variables[static_cast<std::size_t>(number - 1)].caption;
}

std::string CCycleEditorRules::VariableText(int number) {
    if (number < 1 || number > VariableCount) return {};
    return Variables[static_cast<std::size_t>(number - 1)].text;
}

int CCycleEditorRules::VariableAtMenuPosition(int position) {
    // The last two entries are swapped: position 6 gives variable 8 and position 7 gives variable
    // 7. Outside the menu the result is 0, for which the caption and text lookups return "".
    constexpr std::array<int, 8> menu{1, 2, 3, 4, 5, 6, 8, 7};
    if (position < 0 || position >= static_cast<int>(menu.size())) return 0;
    return menu[static_cast<std::size_t>(position)];
}

std::string CCycleEditorRules::InsertAtCursor(const std::string& text, int start, int length,
                                              const std::string& insert, int& caret) {
    const int size = CodePoints(text);
    // `start` is clamped first because the limit of `length` depends on it; afterwards `start +
    // length` cannot pass the end.
    start = std::clamp(start, 0, size);
    length = std::clamp(length, 0, size - start);
    const std::size_t from = ByteOffset(text, start);
    const std::size_t to = ByteOffset(text, start + length);
    // The caret counts characters, not bytes. With "añb", start 1, length 1 and "&Date" inserted,
    // bytes 1 to 3 are replaced, giving "a&Dateb" with the caret at 6.
    caret = start + CodePoints(insert);
    return text.substr(0, from) + insert + text.substr(to);
}

std::string CCycleEditorRules::WithoutQuotes(const std::string& text, bool& removed) {
    std::string out;
    removed = false;
    for (const char c : text) {
        // Comparing single bytes is enough in UTF-8, as an ASCII quote never occurs inside a
        // longer character. Typographic quotes stay.
        if (c == '\'' || c == '"') {
            removed = true;
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace tavo
