/*
 * Reads a filter or sort text and rebuilds it from the parts it understood, so the caller's own
 * text is not passed through. Tokenize first cuts the text into tokens and refuses characters
 * outside the grammar. Parser then walks the tokens by recursive descent: each rule checks the
 * current token, emits its text to out_ and moves on, or records an error and returns false up the
 * whole chain. The result is handed out only once the End token is reached, so a half-accepted
 * text leaves Sql untouched.
 */
#include "usage/MSqlCondition.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

namespace tavo {
namespace {

enum class Tok { Name, Text, Number, Symbol, End };

struct Token {
    Tok kind = Tok::End;
    std::string text;  // names upper-cased; texts with their quotes doubled, without the enclosing ones
};

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool IsNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

/// Splits the text into tokens; False with the error for a character that
/// belongs to no token of the grammar.
bool Tokenize(const std::string& s, std::vector<Token>& out, std::string& error) {
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (IsNameStart(c)) {
            std::size_t j = i;
            while (j < s.size() && IsNameChar(s[j])) ++j;
            // Upper-casing here lets keywords and columns be compared with plain equality later
            // on; the column's own spelling is put back by Parser::Column.
            out.push_back({Tok::Name, Upper(s.substr(i, j - i))});
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            std::size_t j = i;
            bool point = false;
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) ||
                                    (s[j] == '.' && !point))) {
                point = point || s[j] == '.';
                ++j;
            }
            // A number that runs straight into a letter or underscore is refused, which covers
            // "12abc" and also exponents such as "1e5". A second point ends the number instead:
            // "1.2.3" becomes "1.2" and ".3", and the parser then refuses the stray second number.
            if (j < s.size() && IsNameChar(s[j])) {
                error = "'" + s.substr(i, j - i + 1) + "' is not a number.";
                return false;
            }
            out.push_back({Tok::Number, s.substr(i, j - i)});
            i = j;
        } else if (c == '\'') {
            std::string text;
            std::size_t j = i + 1;
            for (;; ++j) {
                if (j >= s.size()) {
                    error = "a text in quotes is not closed.";
                    return false;
                }
                if (s[j] == '\'') {
                    if (j + 1 < s.size() && s[j + 1] == '\'') {
                        // The doubled quote stays doubled, because Operand only puts the outer
                        // quotes back. 'O''Brien' is held as O''Brien and written out as
                        // 'O''Brien'; a single quote here would end the literal early in the
                        // output.
                        text += "''";
                        ++j;
                        continue;
                    }
                    break;
                }
                text += s[j];
            }
            out.push_back({Tok::Text, text});
            i = j + 1;
        } else if (c == '<' || c == '>' || c == '!') {
            std::string op(1, c);
            // Takes the second character when it completes <=, >=, != or <>; a "!" on its own is
            // no operator and is refused next.
            if (i + 1 < s.size() && (s[i + 1] == '=' || (c == '<' && s[i + 1] == '>'))) op += s[i + 1];
            if (op == "!") {
                error = "'!' is not allowed.";
                return false;
            }
            out.push_back({Tok::Symbol, op});
            i += op.size();
        } else if (c == '=' || c == '(' || c == ')' || c == ',') {
            out.push_back({Tok::Symbol, std::string(1, c)});
            ++i;
        } else if (c == '-' && i + 1 < s.size() &&
                   (std::isdigit(static_cast<unsigned char>(s[i + 1])) || s[i + 1] == '.') &&
                   (out.empty() || out.back().kind == Tok::Symbol ||
                    (out.back().kind == Tok::Name &&
                     (out.back().text == "AND" || out.back().text == "OR" ||
                      out.back().text == "NOT" || out.back().text == "BETWEEN" ||
                      out.back().text == "LIKE" || out.back().text == "IN")))) {
            // A negative number: the minus is kept with the digits that follow.
            std::size_t j = i + 1;
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
            const std::string digits = s.substr(i + 1, j - i - 1);
            // The scan above takes every point it meets, so "-1.2.3" and "-." are refused here as
            // a whole. A minus that does not stand where a value can begin, as in "A -1", or one
            // followed by another minus, does not enter this branch and is refused as a character.
            if (std::count(digits.begin(), digits.end(), '.') > 1 || digits == ".") {
                error = "'" + s.substr(i, j - i) + "' is not a number.";
                return false;
            }
            out.push_back({Tok::Number, "-" + digits});
            i = j;
        } else {
            error = "'" + std::string(1, c) + "' is not allowed.";
            return false;
        }
    }
    // The closing End token is what lets the parser look at the current token without a bounds
    // check, so the list is never empty after a successful run.
    out.push_back({Tok::End, ""});
    return true;
}

// This list only picks the wording of a refusal. The parsing itself compares words directly, so
// adding a word here does not add it to the grammar.
const std::vector<std::string> kKeywords = {"AND", "OR",   "NOT",  "IN",  "LIKE",
                                            "BETWEEN", "IS", "NULL", "ASC", "DESC"};

bool IsKeyword(const std::string& name) {
    return std::find(kKeywords.begin(), kKeywords.end(), name) != kKeywords.end();
}

/// Recursive descent over the tokens, writing the accepted condition.
class Parser {
  public:
    // Keeps each column twice at the same index: upper-cased in columns_ for matching and as given
    // in shown_ for output. With the column "StartDate", the text "STARTDATE = NULL" is written
    // back as "StartDate = NULL".
    Parser(const std::vector<Token>& tokens, const std::vector<std::string>& columns)
        : tokens_(tokens) {
        for (const auto& c : columns) columns_.push_back(Upper(c));
        for (const auto& c : columns) shown_.push_back(c);
    }

    bool Condition(std::string& sql, std::string& error) {
        // Expect(Tok::End) is needed because Or stops at the first token it cannot use; without it
        // "A = 1 B" would be accepted as "A = 1" and the rest silently dropped.
        if (!Or() || !Expect(Tok::End)) {
            error = error_;
            return false;
        }
        sql = out_;
        return true;
    }

    bool OrderBy(std::string& sql, std::string& error) {
        for (;;) {
            if (!Column()) break;
            if (IsName("ASC") || IsName("DESC")) Emit(Next().text);
            if (!IsSymbol(",")) {
                if (Expect(Tok::End)) {
                    sql = out_;
                    return true;
                }
                break;
            }
            // After a comma the loop demands another column, so "A," fails with "a column name is
            // missing at the end."
            Next();
            Emit(",");
        }
        error = error_;
        return false;
    }

  private:
    const Token& Peek() const { return tokens_[pos_]; }
    // Returns the current token and then steps forward, but stays on End once there, so Peek is
    // valid after any number of calls.
    const Token& Next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
    bool IsName(const char* word) const { return Peek().kind == Tok::Name && Peek().text == word; }
    bool IsSymbol(const char* s) const { return Peek().kind == Tok::Symbol && Peek().text == s; }

    void Emit(const std::string& text) {
        // Puts one blank between parts except after "(" and before ")" or ",". The tokens A, IN,
        // (, 1, comma, 2, ) come out as "A IN (1, 2)".
        if (!out_.empty() && out_.back() != '(' && text != ")" && text != ",") out_ += ' ';
        out_ += text;
    }

    bool Fail(const std::string& what) {
        // Keeps the first message, which belongs to the innermost rule that failed; Refuse does
        // the same.
        if (error_.empty()) {
            const Token& t = Peek();
            error_ = t.kind == Tok::End ? what + " is missing at the end."
                                        : what + " was expected before '" +
                                              (t.kind == Tok::Text ? "'" + t.text + "'" : t.text) +
                                              "'.";
        }
        return false;
    }

    bool Expect(Tok kind) {
        if (Peek().kind == kind) return true;
        // A name that is no keyword gets its own message, so "A = 1 foo" reports "'FOO' is not
        // allowed here." in the upper-cased form of the token.
        if (Peek().kind == Tok::Name && !IsKeyword(Peek().text))
            return Refuse("'" + Peek().text + "' is not allowed here.");
        return Fail("the end of the condition");
    }

    bool Refuse(const std::string& text) {
        if (error_.empty()) error_ = text;
        return false;
    }

    bool Column() {
        const Token& t = Peek();
        if (t.kind != Tok::Name) return Fail("a column name");
        // The columns are searched before the keywords, so a listed column that shares its name
        // with a keyword is still accepted where a column is due. A function call such as
        // "UPPER(A)" fails here, because UPPER is looked up as a column.
        const auto it = std::find(columns_.begin(), columns_.end(), t.text);
        if (it == columns_.end()) {
            if (IsKeyword(t.text)) return Fail("a column name");
            return Refuse("'" + t.text + "' is not a column of the table.");
        }
        Emit(shown_[static_cast<std::size_t>(it - columns_.begin())]);
        Next();
        return true;
    }

    bool Operand() {
        const Token& t = Peek();
        // A text token carries its inner quotes already doubled, so wrapping it in one pair gives
        // a complete literal again.
        if (t.kind == Tok::Text) {
            Emit("'" + t.text + "'");
            Next();
            return true;
        }
        if (t.kind == Tok::Number) {
            Emit(t.text);
            Next();
            return true;
        }
        // Tested before Column, so NULL is read as the null value even if a column had that name.
        if (t.kind == Tok::Name && t.text == "NULL") {
            Emit("NULL");
            Next();
            return true;
        }
        return Column();
    }

    // Or, And and Not call one another in order of binding strength: OR binds loosest, then AND,
    // then NOT. "A = 1 OR B = 2 AND C = 3" therefore reads the last two comparisons as one operand
    // of OR. The text is written in the order it was read, without added parentheses.
    bool Or() {
        if (!And()) return false;
        while (IsName("OR")) {
            Next();
            Emit("OR");
            if (!And()) return false;
        }
        return true;
    }

    bool And() {
        if (!Not()) return false;
        while (IsName("AND")) {
            Next();
            Emit("AND");
            if (!Not()) return false;
        }
        return true;
    }

    bool Not() {
        if (IsName("NOT")) {
            Next();
            Emit("NOT");
            return Not();
        }
        // Parentheses enclose a condition, not a single value: "(A) = 1" is refused, because after
        // A the inner Predicate finds ")" where it needs a comparison.
        if (IsSymbol("(")) {
            Next();
            Emit("(");
            if (!Or()) return false;
            if (!IsSymbol(")")) return Fail("')'");
            Next();
            Emit(")");
            return true;
        }
        return Predicate();
    }

    bool Predicate() {
        if (!Operand()) return false;
        const Token& t = Peek();
        // With the parentheses and the comma ruled out, the symbols that Tokenize can still
        // deliver are the comparison operators, so no further check is needed. A new symbol added
        // there would be taken as a comparison here.
        if (t.kind == Tok::Symbol && t.text != "(" && t.text != ")" && t.text != ",") {
            // Both spellings of "not equal" leave as "<>".
            Emit(t.text == "!=" ? "<>" : t.text);
            Next();
            return Operand();
        }
        if (IsName("IS")) {
            Next();
            Emit("IS");
            if (IsName("NOT")) {
                Next();
                Emit("NOT");
            }
            if (!IsName("NULL")) return Fail("NULL");
            Next();
            Emit("NULL");
            return true;
        }
        if (IsName("NOT")) {
            Next();
            Emit("NOT");
            // This is the NOT inside a predicate, as in "A NOT IN (1)"; the one in front of a
            // whole condition is taken by Not. It must be followed by one of these three words.
            if (!IsName("IN") && !IsName("LIKE") && !IsName("BETWEEN"))
                return Fail("IN, LIKE or BETWEEN");
        }
        if (IsName("LIKE")) {
            Next();
            Emit("LIKE");
            return Operand();
        }
        if (IsName("BETWEEN")) {
            Next();
            Emit("BETWEEN");
            if (!Operand()) return false;
            // The AND between the bounds is used up here, before And can see it. In "A BETWEEN 1
            // AND 2 AND B = 3" the first AND joins the bounds and the second joins the two
            // conditions.
            if (!IsName("AND")) return Fail("AND");
            Next();
            Emit("AND");
            return Operand();
        }
        if (IsName("IN")) {
            Next();
            Emit("IN");
            if (!IsSymbol("(")) return Fail("'('");
            Next();
            Emit("(");
            for (;;) {
                const Token& v = Peek();
                // Operand alone would also let columns and NULL through, so the kind is checked
                // first. The check also refuses an empty list, "IN ()", and a sub-query, whose
                // SELECT arrives as a name.
                if (v.kind != Tok::Text && v.kind != Tok::Number) return Fail("a value");
                if (!Operand()) return false;
                if (IsSymbol(",")) {
                    Next();
                    Emit(",");
                    continue;
                }
                if (!IsSymbol(")")) return Fail("')'");
                Next();
                Emit(")");
                return true;
            }
        }
        // An operand by itself is no condition, so a lone "A" or "1" ends here.
        return Fail("a comparison");
    }

    // Held by reference: the caller's token list must outlive the parser and has to end with End.
    const std::vector<Token>& tokens_;
    std::vector<std::string> columns_;
    std::vector<std::string> shown_;
    std::size_t pos_ = 0;
    std::string out_;
    std::string error_;
};

}  // namespace

bool ParseSqlCondition(const std::string& Text, const std::vector<std::string>& Columns,
                       std::string& Sql, std::string& Error) {
    std::vector<Token> tokens;
    if (!Tokenize(Text, tokens, Error)) return false;
    return Parser(tokens, Columns).Condition(Sql, Error);
}

bool ParseSqlOrderBy(const std::string& Text, const std::vector<std::string>& Columns,
                     std::string& Sql, std::string& Error) {
    std::vector<Token> tokens;
    if (!Tokenize(Text, tokens, Error)) return false;
    // Refusing literals before the parser runs gives one clear message for them, including column
    // positions such as "1 DESC". Symbols other than the comma are left for the parser to refuse.
    for (const Token& t : tokens)
        if (t.kind == Tok::Text || t.kind == Tok::Number) {
            Error = "the sort order takes column names only.";
            return false;
        }
    return Parser(tokens, Columns).OrderBy(Sql, Error);
}

}  // namespace tavo
