/*
 * Translates connection strings into ODBC form and masks their secrets for display. ParseRaw
 * splits both the outer string and the one nested in Extended Properties; the renamed pairs gather
 * in a PairList, which settles repeated keys before Join quotes the values and writes them out.
 * Strings for the Jet provider branch off early to a mapping of their own that also reads machine
 * settings. Masking does not split pairs: it scans the raw text and borrows just the quote reader
 * and the name comparison. Nothing is remembered between calls.
 */
#include "ConnectionString.h"

#include <algorithm>
#include <cctype>

#include "win/Registry.h"

namespace tavo::ado {

namespace {

/// One pair with the span of its raw value text (quotes included).
struct RawPair {
    std::string key;
    std::string value;
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
};

// Strips blanks and tabs, not line breaks; a text of nothing else becomes empty.
std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

/// Reads a quoted value starting at `text[i]` (the opening quote); a doubled
/// closing character stands for itself. Returns the index after the closing one.
std::size_t ReadQuoted(const std::string& text, std::size_t i, char close, std::string& out) {
    // With `}` as the closing mark, `{a}}b}` yields `a}b`. Without a closing mark the rest of the
    // text becomes the value and the returned index is text.size(), which callers can pass on to
    // find().
    ++i;
    while (i < text.size()) {
        if (text[i] == close) {
            if (i + 1 < text.size() && text[i + 1] == close) {
                out += close;
                i += 2;
                continue;
            }
            return i + 1;
        }
        out += text[i++];
    }
    return i;
}

std::vector<RawPair> ParseRaw(const std::string& text) {
    std::vector<RawPair> pairs;
    std::size_t i = 0;
    while (i < text.size()) {
        // Stopping at ";" as well as "=" keeps a key without a value from swallowing its
        // neighbour: "A;B=1" gives A with an empty value, then B with 1.
        std::size_t keyEnd = text.find_first_of("=;", i);
        if (keyEnd == std::string::npos) keyEnd = text.size();
        RawPair p;
        p.key = Trim(text.substr(i, keyEnd - i));
        if (keyEnd == text.size() || text[keyEnd] == ';') {
            p.valueBegin = p.valueEnd = keyEnd;
            if (!p.key.empty()) pairs.push_back(p);
            // This may step one past the end of the text; the loop condition then stops before the
            // index is used.
            i = keyEnd + 1;
            continue;
        }
        std::size_t v = keyEnd + 1;
        // The search skips blanks but not ";", so for "A=;B={x}" it stops at the ";" and A stays
        // empty instead of taking B's braces.
        std::size_t firstChar = text.find_first_not_of(" \t", v);
        p.valueBegin = v;
        if (firstChar != std::string::npos && (text[firstChar] == '{' || text[firstChar] == '"')) {
            char close = text[firstChar] == '{' ? '}' : '"';
            std::size_t after = ReadQuoted(text, firstChar, close, p.value);
            // Whatever stands between the closing mark and the next ";" is dropped: "A={x}yz;B=1"
            // gives A the value x.
            std::size_t end = text.find(';', after);
            if (end == std::string::npos) end = text.size();
            p.valueEnd = end;
            i = end + 1;
        } else {
            std::size_t end = text.find(';', v);
            if (end == std::string::npos) end = text.size();
            // A quote or brace further inside the value is plain text here and does not protect a
            // ";" after it.
            p.value = text.substr(v, end - v);
            p.valueEnd = end;
            i = end + 1;
        }
        // A pair such as "=x" is left out, yet its value has been consumed, so reading goes on at
        // the following pair.
        if (!p.key.empty()) pairs.push_back(std::move(p));
    }
    return pairs;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Ordered pairs with keys that are unique without regard to letter case, provided they enter
// through AddFirst or Replace. The order of first insertion is the order Join writes.
class PairList {
  public:
    /// Adds a pair unless its key is there already (the first one counts).
    void AddFirst(const std::string& key, const std::string& value) {
        if (!Find(key)) pairs_.emplace_back(key, value);
    }
    // An existing pair keeps its position and its key's spelling; just the value changes.
    void Replace(const std::string& key, const std::string& value) {
        if (auto* p = Find(key)) {
            p->second = value;
            return;
        }
        pairs_.emplace_back(key, value);
    }
    // The pointer is good until the next pair is added, because growth of the vector can move the
    // elements.
    ConnectionStringPair* Find(const std::string& key) {
        for (auto& p : pairs_) {
            if (EqualsNoCase(p.first, key)) return &p;
        }
        return nullptr;
    }
    std::string Join() const {
        std::string out;
        for (const auto& [key, value] : pairs_) {
            if (!out.empty()) out += ';';
            // Keys are written as they are; quoting applies to the value alone.
            out += key + "=" + QuoteOdbcValue(value);
        }
        return out;
    }

  private:
    std::vector<ConnectionStringPair> pairs_;
};

/// A text value of the desktop driver's machine settings, or `otherwise`.
std::string DesktopSetting(const char* name, const char* otherwise) {
    win::RegData data;
    if (win::Registry::QueryValue(win::Hive::LocalMachine, kDesktopDriverKey, name, data) ==
            win::RegOk &&
        !Trim(data.text).empty())
        return Trim(data.text);
    return otherwise;
}

/// The ODBC form of the Jet provider's pairs.
std::string DesktopOdbcConnectionString(const std::vector<ConnectionStringPair>& pairs,
                                        const std::string& userId, const std::string& password) {
    // Works as a list of accepted keys: pairs other than the three below are left out. With the
    // default settings, "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\a.mdb;User ID=admin"
    // becomes "Driver=MDBTools;DBQ=C:\a.mdb;UID=admin".
    PairList out;
    out.AddFirst("Driver", DesktopSetting("DesktopOdbcDriver", "MDBTools"));
    const std::string fileKey = DesktopSetting("DesktopOdbcFileKey", "DBQ");
    for (const auto& [key, value] : pairs) {
        const std::string k = Upper(key);
        if (k == "DATA SOURCE") out.AddFirst(fileKey, value);
        if (k == "USER ID") out.AddFirst("UID", value);
        if (k == "PASSWORD") out.AddFirst("PWD", value);
    }
    if (!userId.empty()) out.Replace("UID", userId);
    if (!password.empty()) out.Replace("PWD", password);
    return out.Join();
}

}  // namespace

bool EqualsNoCase(const std::string& a, const std::string& b) {
    // The sizes must be compared first, since std::equal reads as many characters from `b` as `a`
    // has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::vector<ConnectionStringPair> ParseConnectionString(const std::string& text) {
    std::vector<ConnectionStringPair> out;
    for (auto& p : ParseRaw(text)) out.emplace_back(std::move(p.key), std::move(p.value));
    return out;
}

std::string QuoteOdbcValue(const std::string& value) {
    // Edge blanks force braces because a reader may trim an unbraced value. isspace also counts
    // line breaks, which Trim leaves alone.
    bool edgeBlank = !value.empty() && (std::isspace(static_cast<unsigned char>(value.front())) ||
                                        std::isspace(static_cast<unsigned char>(value.back())));
    if (!edgeBlank && value.find_first_of(";{}=\"") == std::string::npos) return value;
    std::string quoted = "{";
    // Doubling "}" is the reverse of ReadQuoted: `a;b}` is written as `{a;b}}}` and reads back
    // unchanged.
    for (char c : value) {
        quoted += c;
        if (c == '}') quoted += '}';
    }
    return quoted + "}";
}

std::string ToOdbcConnectionString(const std::string& connectionString, const std::string& userId,
                                   const std::string& password) {
    const auto pairs = ParseConnectionString(connectionString);
    std::string provider;
    bool hasDsn = false;
    // A pass of its own, because Provider and DSN may stand after the pairs whose treatment
    // depends on them. The first non-blank Provider counts.
    for (const auto& [key, value] : pairs) {
        if (provider.empty() && EqualsNoCase(key, "Provider")) provider = Trim(value);
        if (EqualsNoCase(key, "DSN")) hasDsn = true;
    }
    if (StartsWithNoCase(provider, "Microsoft.Jet.OLEDB"))
        return DesktopOdbcConnectionString(pairs, userId, password);
    const bool odbcForm = provider.empty() || StartsWithNoCase(provider, "MSDASQL");

    PairList out;
    for (const auto& [key, value] : pairs) {
        const std::string k = Upper(key);
        if (k == "PROVIDER" || k == "TAVOPWD" || k == "TAVODBOBJECTPREFIX") continue;
        if (k == "USER ID") {
            // UID and "User ID" land on one key, so the earlier one wins: "UID=a;User ID=b" gives
            // UID=a.
            out.AddFirst("UID", value);
        } else if (k == "PASSWORD") {
            out.AddFirst("PWD", value);
        } else if (k == "INITIAL CATALOG") {
            out.AddFirst("Database", value);
        } else if (k == "DATA SOURCE") {
            // In the ODBC form the order decides: "Data Source=y;DSN=x" gives DSN=y. With another
            // provider such as SQLOLEDB the same pairs give DSN=x, as Data Source yields to a DSN
            // anywhere in the string.
            if (odbcForm || !hasDsn) out.AddFirst("DSN", value);
        } else if (k == "EXTENDED PROPERTIES") {
            // The nested pairs join at this position, so they lose to outer pairs already added
            // and win over later ones.
            for (const auto& [ek, ev] : ParseConnectionString(value)) out.AddFirst(ek, ev);
        } else {
            out.AddFirst(key, value);
        }
    }
    // Runs after the loop so that the arguments override credentials from the string; an empty
    // argument leaves those in place.
    if (!userId.empty()) out.Replace("UID", userId);
    if (!password.empty()) out.Replace("PWD", password);
    return out.Join();
}

std::string RedactConnectionString(const std::string& connectionString) {
    static const std::string kSecretKeys[] = {"TAVOPWD", "PASSWORD", "PWD"};
    const std::string& text = connectionString;
    auto nameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t valueAt = std::string::npos;
        // A key must not continue a longer name: "MYPWD=x" stays readable, while the PWD in
        // "a;PWD=x" is found.
        if (i == 0 || !nameChar(text[i - 1])) {
            for (const std::string& key : kSecretKeys) {
                if (i + key.size() > text.size() || !EqualsNoCase(text.substr(i, key.size()), key))
                    continue;
                std::size_t eq = text.find_first_not_of(" \t", i + key.size());
                if (eq == std::string::npos || text[eq] != '=') continue;
                valueAt = text.find_first_not_of(" \t", eq + 1);
                if (valueAt == std::string::npos) valueAt = text.size();
                break;
            }
        }
        if (valueAt == std::string::npos) {
            out += text[i++];
            continue;
        }
        // The key, the "=" and the blanks around it are copied as they stand; masking starts at
        // the value.
        out.append(text, i, valueAt - i);
        std::size_t end = valueAt;
        if (end < text.size() && (text[end] == '{' || text[end] == '"')) {
            std::string ignored;
            // Skipping the quoted part keeps a ";" inside it from ending the mask early:
            // "PWD={x;y};DSN=d" becomes "PWD=********;DSN=d". An unclosed quote masks everything
            // to the end.
            end = ReadQuoted(text, end, text[end] == '{' ? '}' : '"', ignored);
        }
        end = std::min(text.find(';', end), text.size());
        // The mask has a fixed length, so it does not tell how long the secret is; an empty value
        // stays visibly empty.
        if (end > valueAt) out += "********";
        // Resumes on the ";" itself, which is then copied and serves as the boundary before the
        // next key.
        i = end;
    }
    return out;
}

}  // namespace tavo::ado
