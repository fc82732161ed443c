/*
 * Checks number entry in two stages that share IsNumber. While the user types, NumberValidator
 * refuses characters that cannot belong to the form and reports unfinished text as intermediate.
 * When the window calls CheckNumbers, each field is tested in full and the first bad one gets a
 * message and the focus. IsNumber trims blanks, drops one sign and lets BodyFits check the shape
 * by the regional separators.
 */
#include "utilities/forms/MNumberBoxes.h"

#include <QLineEdit>
#include <QValidator>

#include "host/Host.h"
#include "vb/Information.h"
#include "vb/Regional.h"

namespace tavo::MNumberBoxes {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

/// Whether the whole part (without sign) is digits, or groups of three digits
/// after a first group of one to three, joined by the group separator.
bool WholePartFits(const std::string& part, char group) {
    // Without a separator any run of digits fits, also an empty one, which lets ".5" through;
    // BodyFits rejects the case where the fraction is empty too.
    if (part.find(group) == std::string::npos) {
        for (char c : part)
            if (!IsDigit(c)) return false;
        return true;
    }
    std::size_t start = 0;
    bool first = true;
    while (true) {
        const std::size_t end = part.find(group, start);
        const std::string digits =
            part.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // With a comma as separator, "1,234,567" passes, "12,34" fails on its two-digit second
        // group, and "1,,234" fails on the empty one.
        if (digits.empty() || (first ? digits.size() > 3 : digits.size() != 3)) return false;
        for (char c : digits)
            if (!IsDigit(c)) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
        first = false;
    }
}

bool IsSign(char c) {
    return c == '+' || c == '-';
}

/// Whether `body` (trimmed, without its leading sign) is a number of the form.
bool BodyFits(const std::string& body, Form form) {
    if (form == Form::Whole) {
        if (body.empty()) return false;
        for (char c : body)
            if (!IsDigit(c)) return false;
        return true;
    }
    const vb::RegionalSettings& regional = vb::Regional();
    std::string mantissa = body;
    const std::size_t mark = body.find_first_of("eE");
    if (mark != std::string::npos) {
        mantissa = body.substr(0, mark);
        // Steps over the mark and one optional sign; at least one digit must follow, so "1e5" and
        // "1e+5" pass while "1e" and "1e+" fail.
        std::size_t digits = mark + 1;
        if (digits < body.size() && IsSign(body[digits])) ++digits;
        if (digits == body.size()) return false;
        for (std::size_t i = digits; i < body.size(); ++i)
            if (!IsDigit(body[i])) return false;
    }
    const std::size_t point = mantissa.find(regional.decimalSeparator);
    // Without a decimal separator point is npos, and substr then takes the entire mantissa.
    const std::string whole = mantissa.substr(0, point);
    const std::string fraction =
        point == std::string::npos ? std::string() : mantissa.substr(point + 1);
    // A lone separator is no number, but digits on one side are enough: "5." and ".5" both pass.
    if (whole.empty() && fraction.empty()) return false;
    for (char c : fraction)
        if (!IsDigit(c)) return false;
    return WholePartFits(whole, regional.groupSeparator);
}

std::string Trimmed(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

/// Keeps out what no number of the form holds; text that can still become one
/// is intermediate.
class NumberValidator : public QValidator {
  public:
    NumberValidator(Form form, QObject* parent) : QValidator(parent), form_(form) {}

    State validate(QString& input, int& /*pos*/) const override {
        const std::string text = input.toStdString();
        const vb::RegionalSettings& regional = vb::Regional();
        bool seenBody = false;
        int points = 0;
        for (char c : text) {
            if (IsBlank(c)) continue;
            if (IsSign(c)) {
                // A sign may only come first, so one after a digit, a separator or another sign is
                // refused.
                if (seenBody) return Invalid;
                seenBody = true;
                continue;
            }
            seenBody = true;
            if (IsDigit(c)) continue;
            if (form_ == Form::Decimal && c == regional.decimalSeparator) {
                if (++points > 1) return Invalid;
                continue;
            }
            // Group separators belong to the whole part and are refused once the decimal separator
            // has been seen. Their spacing is not judged here, since "1,2" may still grow into
            // "1,234".
            if (form_ == Form::Decimal && c == regional.groupSeparator && points == 0) continue;
            return Invalid;
        }
        // Empty text is acceptable so that a box can be cleared; whether it may stay empty is
        // decided by the field's emptyAllowed in CheckNumbers. A lone "-" is intermediate.
        return IsNumber(text, form_, /*emptyAllowed=*/true) ? Acceptable : Intermediate;
    }

  private:
    Form form_;
};

}  // namespace

bool IsNumber(const std::string& text, Form form, bool emptyAllowed) {
    std::string body = Trimmed(text);
    if (body.empty()) return emptyAllowed;
    // Only one sign is removed; a second one, as in "--5", fails in BodyFits.
    if (IsSign(body.front())) body.erase(0, 1);
    if (!BodyFits(body, form)) return false;
    // A number too large for a double is still written as one; the window
    // tells that it is out of range.
    return vb::IsNumericText(text) || body.find_first_of("eE") != std::string::npos;
}

std::string MustBeNumberText(const std::string& caption, Form form) {
    return caption + (form == Form::Whole ? " must be a whole number." : " must be a number.");
}

void AcceptNumbers(QLineEdit& box, Form form) {
    // setValidator takes no ownership, so the box is made the validator's parent and deletes it.
    box.setValidator(new NumberValidator(form, &box));
}

bool CheckNumbers(const std::vector<Field>& fields) {
    for (const Field& field : fields) {
        if (IsNumber(field.box->text().toStdString(), field.form, field.emptyAllowed)) continue;
        host::MsgBox(MustBeNumberText(field.caption, field.form), host::vbExclamation);
        field.box->setFocus();
        // With the text selected, the next key typed replaces the bad entry.
        field.box->selectAll();
        return false;
    }
    return true;
}

}  // namespace tavo::MNumberBoxes
