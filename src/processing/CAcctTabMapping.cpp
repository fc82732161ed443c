/*
 * Carries the account settings between the account and process control files and the definition
 * editor's state. Load fills the state from both files; the way back runs through three lists of
 * small store functions, which StoreGeneral, StoreFiles and StoreRest hand to
 * MDefinitionFields::StoreAll. The collision checks read the state alone and return a message, or
 * an empty text when no names clash. Loading and storing must agree on the grid layout: cell 0 of
 * a row is its label, which Load does not overwrite itself and from which the define and move
 * fields take their number when stored.
 */
#include "processing/CAcctTabMapping.h"

#include <algorithm>

#include "processing/CControlFileAcct.h"
#include "processing/CControlFileProcess.h"
#include "processing/CDefinitionEditorState.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo::CAcctTabMapping {

namespace {

// Load puts the fallback into the state, so a later store writes it to the control file as an
// ordinary setting.
std::string OrDefault(const std::string& text, const char* otherwise) {
    return text.empty() ? std::string(otherwise) : text;
}

// The consequence follows the fixed sentence on the same line; blank lines set off the first part
// and the remedy.
std::string Collision(const char* first, const char* consequence, const char* remedy) {
    return std::string(first) +
           "\r\n\r\nThis is an error and should be corrected before attempting processing. " +
           consequence + "\r\n\r\n" + remedy;
}

}  // namespace

std::vector<std::string> Load(CControlFileAcct& acct, const CControlFileProcess& process,
                              CDefinitionEditorState& state, vb::Date today,
                              CControlFile::Missing missing) {
    std::vector<std::string> messages;
    // A failed load is reported but does not end the function: the state is still filled from what
    // the getters give, so the caller receives a message and a filled state together.
    if (!acct.LoadFile(missing)) {
        messages.push_back("Unable to load Account control information: " +
                           acct.LastErrorMessage());
    }
    // Process type: the last entry the stored text begins, in any case, or
    // an entry of its own.
    std::string type;
    acct.GetField_Process(type);
    state.LoadAcctProcessType(type);
    std::string start, end;
    acct.GetField_DateSelection(start, end);
    state.LoadAcctDateSelection(start, end, today);

    std::string text;
    process.GetField_AcctInputFile(text);
    state.acctInputFile = OrDefault(text, "CurrentXsr.txt");
    // Cleared before the next getter, so that one which leaves its argument alone cannot pass the
    // previous file's name on as its own and the default applies instead.
    text.clear();
    process.GetField_AcctOutputDetailFile(text);
    state.SetAcctDetailFile(OrDefault(text, "Detail.txt"));
    text.clear();
    process.GetField_AcctOutputIdentFile(text);
    state.acctIdentFile = OrDefault(text, "Ident.txt");
    acct.GetField_EliminateDuplicateIdentifiers(state.eliminateDuplicateIdentifiers);
    text.clear();
    process.GetField_AcctOutputExceptionFile(text);
    state.acctExceptionFile = OrDefault(text, "Exception.txt");
    process.GetField_CreateXSRPFile(state.createXsrp);
    text.clear();
    process.GetField_XSRPFile(text);
    state.xsrpFile = OrDefault(text, "XsrPlus.txt");
    // The slot grids, cleared first.
    for (auto* grid : {&state.acctInclude, &state.acctAccount}) {
        // The two grids are laid out alike and differ in the getter alone, so the grid's address
        // decides which one is called.
        const bool include = grid == &state.acctInclude;
        for (std::size_t r = 0; r < grid->size(); ++r) {
            auto& row = (*grid)[r];
            // Starts at cell 1 to keep the row's label; old values must go because rows without an
            // identifier are skipped below.
            std::fill(row.begin() + 1, row.end(), std::string());
            std::string identifier;
            long offset = 0, length = 0;
            if (include)
                acct.GetField_IncludeField(static_cast<long>(r), identifier, offset, length);
            else
                acct.GetField_AccountField(static_cast<long>(r), identifier, offset, length);
            // An unused slot stays blank instead of showing 0 as its offset and length.
            if (identifier.empty()) continue;
            row[1] = identifier;
            row[2] = std::to_string(offset);
            row[3] = std::to_string(length);
        }
    }
    acct.GetField_UppercaseAccountFields(state.uppercaseAccountFields);
    // The account file decides whether define and move fields count from 0 or from 1. The state is
    // told as well, since the store side takes the field numbers from the row labels.
    const bool zeroRelative = acct.IsDefineFieldZeroRelative();
    state.NumberDefineFields(zeroRelative);
    const long first = zeroRelative ? 0 : 1;
    for (std::size_t r = 0; r < state.acctDefine.size(); ++r) {
        long offset = -1, length = -1;
        acct.GetField_DefineField(first + static_cast<long>(r), offset, length);
        // Both values still at -1 mean that the getter supplied no slot. Zero cannot serve as that
        // mark, because it is a valid offset.
        if (offset == -1 && length == -1) continue;
        state.acctDefine[r][1] = std::to_string(offset);
        state.acctDefine[r][2] = std::to_string(length);
    }
    for (auto& row : state.acctMove) std::fill(row.begin() + 1, row.end(), std::string());
    // The last field number is 9 either way, so counting from 0 reads ten fields and counting from
    // 1 reads nine. Subtracting first puts the lowest one in row 0; acctMove needs ten rows for
    // the first case.
    for (long n = first; n <= 9; ++n) {
        long offset = -1, length = -1;
        std::string literal;
        acct.GetField_MoveField(n, offset, length, literal);
        if (offset == -1 && length == -1) continue;
        auto& row = state.acctMove[static_cast<std::size_t>(n - first)];
        // A move field shows either its literal or its offset and length. The store side gives the
        // literal the same precedence.
        if (!literal.empty()) {
            row[3] = literal;
        } else {
            row[1] = std::to_string(offset);
            row[2] = std::to_string(length);
        }
    }
    acct.GetField_AccountCodeConversion(state.accountCodeConversion, state.acctInputSorted);
    text.clear();
    process.GetField_AcctCodeConversionTable(text);
    state.acctConversionTable = text;
    acct.GetField_ExceptionFileProcessing(state.exceptionProcessing);

    // Shifts: shift number and end time "hhmm" shown as "hh:mm".
    state.acctShifts = CDefinitionEditorState::ShiftRows();
    for (long day = 1; day <= 7; ++day) {
        long count = 0;
        vb::Variant info;
        acct.GetField_Shift(day, count, info);
        auto& row = state.acctShifts[static_cast<std::size_t>(day - 1)];
        // A row has room for nine shifts. The mark makes StoreShifts skip a day with more, which
        // would otherwise lose the shifts not shown.
        state.shiftsKept[day - 1] = count > 9;
        for (long k = 1; k <= count && k <= 9; ++k) {
            const std::string end = vb::NzStr(info.Array().At(2, k));
            // Shift k fills cells 2k-1 and 2k: shift 1 takes cells 1 and 2, shift 9 takes 17 and
            // 18, so a row needs 19 cells with its label.
            row[static_cast<std::size_t>(2 * k - 1)] = vb::NzStr(info.Array().At(1, k));
            // The first two and last two characters are joined, so "0830" becomes "08:30"; a text
            // shorter than two characters is shown unchanged, as substr could not take its end.
            row[static_cast<std::size_t>(2 * k)] =
                end.size() >= 2 ? end.substr(0, 2) + ":" + end.substr(end.size() - 2) : end;
        }
    }

    // Trace flag: the first entry beginning with the stored character, else
    // the stored text typed into the box.
    std::string trace;
    acct.GetField_TestCharacter(trace);
    state.acctTraceEntry = -1;
    state.acctTraceText = trace;
    const auto& flags = CDefinitionEditorState::AcctTraceFlags();
    // The loop ends as soon as an entry is set, so the first match wins. An empty stored text
    // equals no flag that has a first character, and is handled after the loop.
    for (std::size_t i = 0; i < flags.size() && state.acctTraceEntry < 0; ++i) {
        if (flags[i].substr(0, 1) == trace) {
            state.acctTraceEntry = static_cast<int>(i);
            state.acctTraceText = flags[i];
        }
    }
    // No stored character selects entry 0, which the store side turns back into an empty
    // character. The flag list must therefore not be empty.
    if (state.acctTraceEntry < 0 && trace.empty()) {
        state.acctTraceEntry = 0;
        state.acctTraceText = flags[0];
    }
    acct.GetField_VerifyData(state.verifyData);
    return messages;
}

using State = CDefinitionEditorState;
using Files = MDefinitionFields::Files;
using Fields = std::vector<MDefinitionFields::Store>;

// The list is built on the first call and the same one is returned afterwards, so callers may keep
// the reference.
const Fields& GeneralFields() {
    static const Fields fields{
        [](const State& s, const Files& f) { f.acct->SetField_Process(s.AcctProcessTypeText()); },
        [](const State& s, const Files& f) {
            std::string start, end;
            // When the state has no dates to store, the control file keeps the ones it has.
            if (s.AcctDateSelectionToStore(start, end)) f.acct->SetField_DateSelection(start, end);
        },
    };
    return fields;
}

void StoreGeneral(const CDefinitionEditorState& state, CControlFileAcct& acct) {
    // Files takes the process file first and the account file second. The process pointer is null
    // here, so an entry added to GeneralFields must not use it.
    MDefinitionFields::StoreAll(GeneralFields(), state, {nullptr, &acct, nullptr});
}

// Names are compared as exact text and the first clash found is returned, so a user with several
// sees them one after another.
std::string FileCollision(const CDefinitionEditorState& state) {
    // The exception file may share the input file's name while exception processing is off.
    if (state.exceptionProcessing && state.acctExceptionFile == state.acctInputFile)
        return Collision("The Exception Output File has the name as the Account Input File.",
                         "Corruption of the Account Input File will result.",
                         "To fix this problem, change the name of the Exception Output File.");
    if (state.billInputFile == state.acctInputFile)
        return Collision("The Account Input File has the name as the Bill Input Detail File.",
                         "Corruption of the Account Input File will result.",
                         "To fix this problem, change the name of the Bill Input Detail File.");
    if (state.billDetailFile == state.acctInputFile)
        return Collision("The Account Input File has the name as the Bill Output Detail File.",
                         "Corruption of the Account Input File will result.",
                         "To fix this problem, change the name of the Bill Output Detail File.");
    if (state.billDetailFile == state.billInputFile)
        return Collision(
            "The Bill Input Detail File has the name as the Bill Output Detail File.",
            "Corruption of the Bill Input Detail File will result.",
            "To fix this problem, change the name of the Bill Output Detail File.");
    return {};
}

// Holds the switch for creating the XSR+ file but not that file's name, which the first entry of
// the rest list stores.
const Fields& FileFields() {
    static const Fields fields{
        [](const State& s, const Files& f) { f.process->SetField_AcctInputFile(s.acctInputFile); },
        [](const State& s, const Files& f) {
            f.process->SetField_AcctOutputDetailFile(s.acctDetailFile);
        },
        [](const State& s, const Files& f) {
            f.process->SetField_AcctOutputIdentFile(s.acctIdentFile);
        },
        [](const State& s, const Files& f) {
            f.acct->SetField_EliminateDuplicateIdentifiers(s.eliminateDuplicateIdentifiers);
        },
        [](const State& s, const Files& f) {
            f.process->SetField_AcctOutputExceptionFile(s.acctExceptionFile);
        },
        [](const State& s, const Files& f) {
            // One switch is kept in both control files. Load reads it from the process file alone,
            // so writing one without the other would leave a difference that the editor does not
            // show.
            f.process->SetField_CreateXSRPFile(s.createXsrp);
            f.acct->SetField_WriteXSRPlusFile(s.createXsrp);
        },
    };
    return fields;
}

void StoreFiles(const CDefinitionEditorState& state, CControlFileAcct& acct,
                CControlFileProcess& process) {
    MDefinitionFields::StoreAll(FileFields(), state, {&process, &acct, nullptr});
}

std::string XsrpCollision(const CDefinitionEditorState& state) {
    // As with the exception file, equal names matter only while the file is going to be created.
    if (state.createXsrp && state.xsrpFile == state.acctInputFile)
        return Collision("The XSR+ Output File has the name as the Account Input File.",
                         "Corruption of the Account Input File will result.",
                         "To fix this problem, change the name of the Xsr Plus Output File.");
    return {};
}

namespace {

/// A number cell as the save reads it: "_" read as a blank, trimmed, "0"
/// when it is no number.
long SlotNumber(const std::string& cell) {
    std::string text = cell;
    for (char& c : text)
        if (c == '_') c = ' ';
    text = vb::Trim(text);
    // An empty text starts as false and so gives 0. "12_" gives 12, while "1_2" and "-5" give 0,
    // because a blank inside and a sign are not digits.
    bool digits = !text.empty();
    for (char c : text) digits = digits && c >= '0' && c <= '9';
    // Nine digits at most are converted, so std::stol cannot overflow even where long has 32 bits:
    // 999999999 is kept, 1000000000 becomes 0.
    return digits && text.size() < 10 ? std::stol(text) : 0;
}

// The same clean-up as in SlotNumber without the number test, so a caller can tell a blank cell
// from one that holds 0.
std::string SlotText(const std::string& cell) {
    std::string text = cell;
    for (char& c : text)
        if (c == '_') c = ' ';
    return vb::Trim(text);
}

/// The field number a row's label ends in.
long LabelNumber(const std::string& label) {
    // One digit is read: a label ending in "3" gives 3, and an empty label or one ending in
    // another character gives 0.
    return label.empty() || label.back() < '0' || label.back() > '9' ? 0 : label.back() - '0';
}

/// The shifts of one day (1 to 7): the pairs with both cells filled, in
/// column order; a day with more than nine stored shifts, shown in part, is
/// left as it is stored.
void StoreShifts(const State& state, long day, CControlFileAcct& acct) {
    if (state.shiftsKept[day - 1]) return;
    const auto& row = state.acctShifts[static_cast<std::size_t>(day - 1)];
    std::vector<std::pair<std::string, std::string>> pairs;
    for (std::size_t k = 1; k <= 9; ++k) {
        const std::string& number = row[2 * k - 1];
        const std::string& end = row[2 * k];
        // A half-filled pair is dropped and the later pairs move up, so filled pairs 1 and 3 are
        // stored as shifts 1 and 2.
        if (number.empty() || end.empty()) continue;
        // Reverses the display form: the first two and last two characters of "08:30" give "0830",
        // leaving the colon out. The number passes through SlotNumber, so "07" becomes "7" and a
        // text that is no number becomes "0".
        pairs.emplace_back(std::to_string(SlotNumber(number)),
                           end.size() >= 2 ? end.substr(0, 2) + end.substr(end.size() - 2) : end);
    }
    vb::Variant info;
    if (!pairs.empty()) {
        // The bounds are inclusive and start at 1, the layout Load reads: the first index chooses
        // number (1) or end time (2), the second the shift.
        vb::VariantArray array({{1, 2}, {1, static_cast<long>(pairs.size())}});
        for (long i = 1; i <= static_cast<long>(pairs.size()); ++i) {
            // The conversion cannot fail or overflow, because the text came from SlotNumber and
            // has nine digits at most.
            array.At(1, i) = static_cast<int32_t>(std::stol(pairs[i - 1].first));
            array.At(2, i) = pairs[i - 1].second;
        }
        info = vb::Variant(std::move(array));
    }
    // A day without a complete pair is stored with the count 0 and an empty Variant, so no array
    // with an upper bound of 0 is made.
    acct.SetField_Shift(day, static_cast<long>(pairs.size()), info);
}

// A function builds this list because the seven shift entries come from a loop, which an
// initializer list cannot hold.
Fields MakeRestFields() {
    Fields fields{
        [](const State& s, const Files& f) { f.process->SetField_XSRPFile(s.xsrpFile); },
        // Include fields end at the first row without an identifier; account
        // fields skip such rows and keep each row's own number.
        [](const State& s, const Files& f) {
            // The old fields are removed first; otherwise rows the user has emptied would remain
            // in the control file.
            f.acct->RemoveAllIncludeFields();
            for (std::size_t r = 0; r < s.acctInclude.size(); ++r) {
                const auto& row = s.acctInclude[r];
                const std::string identifier = vb::Trim(row[1]);
                // With identifiers in rows 0, 1 and 3, fields 0 and 1 are stored and row 3 is left
                // out.
                if (identifier.empty()) break;
                f.acct->SetField_IncludeField(static_cast<long>(r), identifier, SlotNumber(row[2]),
                                              SlotNumber(row[3]));
            }
        },
        [](const State& s, const Files& f) {
            f.acct->RemoveAllAccountFields();
            for (std::size_t r = 0; r < s.acctAccount.size(); ++r) {
                const auto& row = s.acctAccount[r];
                const std::string identifier = vb::Trim(row[1]);
                // With identifiers in rows 0 and 2, fields 0 and 2 are stored; the gap is kept.
                if (identifier.empty()) continue;
                f.acct->SetField_AccountField(static_cast<long>(r), identifier, SlotNumber(row[2]),
                                              SlotNumber(row[3]));
            }
        },
        [](const State& s, const Files& f) {
            f.acct->SetField_UppercaseAccountFields(s.uppercaseAccountFields);
        },
        [](const State& s, const Files& f) {
            f.acct->RemoveAllDefineFields();
            for (const auto& row : s.acctDefine) {
                // The test is on the cell's text, so an offset of "0" counts as filled and the
                // first blank offset ends the list.
                if (SlotText(row[1]).empty()) break;
                f.acct->SetField_DefineField(LabelNumber(row[0]), SlotNumber(row[1]),
                                             SlotNumber(row[2]));
            }
        },
        [](const State& s, const Files& f) {
            f.acct->RemoveAllMoveFields();
            for (const auto& row : s.acctMove) {
                const std::string literal = SlotText(row[3]);
                // A row ends the list when offset and literal are both blank; a length alone does
                // not keep it.
                if (SlotText(row[1]).empty() && literal.empty()) break;
                // With a literal, offset and length are stored as 0 whatever their cells hold.
                if (!literal.empty())
                    f.acct->SetField_MoveField(LabelNumber(row[0]), 0, 0, literal);
                else
                    f.acct->SetField_MoveField(LabelNumber(row[0]), SlotNumber(row[1]),
                                               SlotNumber(row[2]), "");
            }
        },
        [](const State& s, const Files& f) {
            f.acct->SetField_AccountCodeConversion(s.accountCodeConversion, s.acctInputSorted);
        },
        [](const State& s, const Files& f) {
            f.process->SetField_AcctCodeConversionTable(s.acctConversionTable);
        },
        [](const State& s, const Files& f) {
            f.acct->SetField_ExceptionFileProcessing(s.exceptionProcessing);
        },
    };
    // One entry per day, each capturing day by value. The entries run after this loop has ended,
    // when a reference to day would no longer be valid.
    for (long day = 1; day <= 7; ++day)
        fields.push_back([day](const State& s, const Files& f) { StoreShifts(s, day, *f.acct); });
    fields.push_back([](const State& s, const Files& f) {
        // Entry 0 stands for no trace and stores an empty text. Otherwise the first character is
        // stored, of a listed flag as of typed text; for an empty text substr(0, 1) gives an empty
        // one and does not throw.
        f.acct->SetField_TestCharacter(s.acctTraceEntry == 0 ? std::string()
                                                             : s.acctTraceText.substr(0, 1));
    });
    fields.push_back(
        [](const State& s, const Files& f) { f.acct->SetField_VerifyData(s.verifyData); });
    return fields;
}

}  // namespace

const Fields& RestFields() {
    // Built on the first call; the language lets this initialisation run once, even when several
    // threads arrive together.
    static const Fields fields = MakeRestFields();
    return fields;
}

void StoreRest(const CDefinitionEditorState& state, CControlFileAcct& acct,
               CControlFileProcess& process) {
    // The entries write to both control files, so neither pointer may be null; no entry uses the
    // third place.
    MDefinitionFields::StoreAll(RestFields(), state, {&process, &acct, nullptr});
}

}  // namespace tavo::CAcctTabMapping
