/*
 * Moves the bill tab's values between the editor state and the bill and process control file
 * objects. `Load` reads field by field through the getters and puts fixed values where a field is
 * empty or out of range. `Store` goes the other way: it corrects the break fields in the state,
 * then runs the steps of `Fields()` in list order, each reading the state and calling setters.
 * `Store` itself saves nothing to disk, which is left to its caller.
 */
#include "processing/CBillTabMapping.h"

#include "processing/CControlFileBill.h"
#include "processing/CControlFileProcess.h"
#include "processing/CDefinitionEditorState.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo::CBillTabMapping {

namespace {

std::string OrDefault(const std::string& text, const char* otherwise) {
    return text.empty() ? std::string(otherwise) : text;
}

/// The entry the stored trace character begins, else the typed text.
void LoadTrace(const std::string& stored, CDefinitionEditorState& state) {
    // Only a stored text of exactly one character can match an entry. A longer one falls through
    // to entry -1 and is kept as typed text, while an empty one selects entry 0, which the save
    // turns back into an empty value.
    const auto& flags = CDefinitionEditorState::BillTraceFlags();
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (flags[i].substr(0, 1) == stored) {
            state.billTraceEntry = static_cast<int>(i);
            state.billTraceText = flags[i];
            return;
        }
    }
    state.billTraceEntry = stored.empty() ? 0 : -1;
    state.billTraceText = stored.empty() ? flags[0] : stored;
}

// Blank counts as 0. `std::stol` throws on text that does not begin with a number or is out of
// range, so the grid cells must have been checked before they reach this.
long Number(const std::string& text) {
    return text.empty() ? 0 : std::stol(text);
}

}  // namespace

std::vector<std::string> Load(CControlFileBill& bill, const CControlFileProcess& process,
                              CDefinitionEditorState& state, vb::Date today,
                              CControlFile::Missing missing) {
    std::vector<std::string> messages;
    // A failed load only adds a message. The fields below are read all the same, so the state is
    // filled either way and the tab can be shown along with the message.
    if (!bill.LoadFile(missing))
        messages.push_back("Unable to load Bill control information: " + bill.LastErrorMessage());
    std::string type;
    bill.GetField_Process(type);
    state.LoadBillProcessType(type);
    long day = 0;
    bill.GetField_DefaultCloseDay(day);
    // 0 stands for no day chosen: 31 is kept, while 32 or -1 becomes 0.
    state.billCloseDay = day >= 1 && day <= 31 ? static_cast<int>(day) : 0;
    std::string start, end;
    bill.GetField_DateSelection(start, end);
    state.billDates.Load(start, end, today);
    // The two strings are used again, so they are emptied first; a getter that leaves its
    // arguments alone would otherwise carry the date selection over into the report dates.
    start.clear();
    end.clear();
    bill.GetField_ReportDate(start, end);
    state.billReportDates.Load(start, end, today);
    long period = 0;
    bill.GetField_AccountingPeriod(period);
    state.LoadBillPeriod(period);
    bill.GetField_BackLoadData(state.backLoadData);
    bill.GetField_DynamicClientAdd(state.addNewClients);
    bill.GetField_NormalizeCPUValues(state.normalizeCpu);
    bill.GetField_UseShiftCodes(state.useShiftCodes);

    std::string text;
    process.GetField_BillInputFile(text);
    state.billInputFile = OrDefault(text, "Detail.txt");
    text.clear();
    process.GetField_BillSummaryFile(text);
    state.billSummaryFile = OrDefault(text, "BillSummary.txt");
    text.clear();
    process.GetField_BillDetailFile(text);
    state.billDetailFile = OrDefault(text, "BillDetail.txt");

    // The two grids, one row per field and per record.
    auto rows = [](long count, const vb::Variant& info) {
        CDefinitionEditorState::GridRows list;
        // The array counts from 1 with the column as its first index, the rows from 0. With a
        // count of 0 the Variant is not touched, so it may be empty.
        for (long k = 1; k <= count; ++k) {
            std::vector<std::string> row;
            for (long c = 1; c <= 4; ++c) row.push_back(vb::NzStr(info.Array().At(c, k)));
            list.push_back(std::move(row));
        }
        return list;
    };
    long count = 0;
    vb::Variant info;
    bill.GetField_DefineField(count, info);
    state.billFields = rows(count, info);
    bill.GetField_IncludeExclude(count, info);
    state.billRecords = rows(count, info);
    ++state.gridGeneration;

    std::string prorate;
    long length = 0;
    bill.GetField_Prorate(prorate, length);
    // Any text other than these two exact words gives option 1, for which the match length is not
    // set. "MONEY" with 8 gives option 3 and the match length "8".
    const int option = prorate == "RESOURCES" ? 2 : prorate == "MONEY" ? 3 : 1;
    if (option != 1) state.SetMatchLength(std::to_string(length));
    state.SetProrationType(option);
    bill.GetField_PrintProrationReport(state.printProrationReport);
    text.clear();
    process.GetField_BillMultFile(text);
    state.billProrationTable = text;
    bill.GetField_ClientSearch(state.clientSearch);

    long offset = 0, lengths[9] = {};
    bill.GetField_DefineBreakField(offset, lengths[0], lengths[1], lengths[2], lengths[3],
                                   lengths[4], lengths[5], lengths[6], lengths[7], lengths[8]);
    // Offsets count from 1, so an offset of 0 shows as "1"; a length below 1 shows as a blank box.
    // Offset 0 with lengths 8 and 0 gives "1", "8" and "".
    state.clientOffset = offset < 1 ? "1" : std::to_string(offset);
    for (int i = 0; i < 9; ++i)
        state.clientLengths[i] = lengths[i] < 1 ? "" : std::to_string(lengths[i]);
    std::string trace;
    bill.GetField_TestCharacter(trace);
    LoadTrace(trace, state);
    return messages;
}

namespace {

using State = CDefinitionEditorState;
using Files = MDefinitionFields::Files;

/// A grid's rows as the class's array: define fields with their numbers
/// (the rows were checked before anything was stored), records with the
/// first column in capitals.
vb::Variant FieldArray(const State::GridRows& rows, bool fields) {
    // No rows give an empty Variant, since an array from 1 to 0 would have no elements. The caller
    // passes the count 0 with it.
    if (rows.empty()) return vb::Variant();
    vb::VariantArray info({{1, 4}, {1, static_cast<long>(rows.size())}});
    for (long k = 1; k <= static_cast<long>(rows.size()); ++k) {
        const auto& row = rows[static_cast<std::size_t>(k - 1)];
        // A row may hold fewer than four cells; the absent ones read as empty text instead of
        // reaching past the end of the row.
        auto cell = [&row](std::size_t c) { return c < row.size() ? row[c] : std::string(); };
        if (fields) {
            info.At(1, k) = cell(0);
            info.At(2, k) = static_cast<int32_t>(Number(vb::Trim(cell(1))));
            info.At(3, k) = static_cast<int32_t>(Number(vb::Trim(cell(2))));
            info.At(4, k) = cell(3);
        } else {
            info.At(1, k) = vb::UCase(cell(0));
            // Cells 1 to 3 of the row go to columns 2 to 4 of the array, as typed.
            for (std::size_t c = 1; c < 4; ++c) info.At(static_cast<long>(c) + 1, k) = cell(c);
        }
    }
    return vb::Variant(std::move(info));
}

}  // namespace

// The list is built once and shared by later calls. Each step takes all it needs from its two
// arguments. `CControlFile` appends a keyword it does not hold yet, so moving a step can change
// where new lines land in the file.
const std::vector<MDefinitionFields::Store>& Fields() {
    static const std::vector<MDefinitionFields::Store> fields{
        [](const State& s, const Files& f) { f.bill->SetField_Process(s.BillProcessTypeText()); },
        [](const State& s, const Files& f) {
            long day = s.billCloseDay;
            f.bill->SetField_DefaultCloseDay(day);
        },
        [](const State& s, const Files& f) {
            std::string start, end;
            // When `ToStore` returns false the setter is not called, so the value already in the
            // file object stays. The report dates and the accounting period below follow the same
            // rule.
            if (s.billDates.ToStore(start, end)) f.bill->SetField_DateSelection(start, end);
        },
        [](const State& s, const Files& f) {
            std::string start, end;
            if (s.billReportDates.ToStore(start, end)) f.bill->SetField_ReportDate(start, end);
        },
        [](const State& s, const Files& f) {
            long period = 0;
            if (s.BillPeriodToStore(period)) f.bill->SetField_AccountingPeriod(period);
        },
        [](const State& s, const Files& f) { f.bill->SetField_BackLoadData(s.backLoadData); },
        [](const State& s, const Files& f) { f.bill->SetField_DynamicClientAdd(s.addNewClients); },
        [](const State& s, const Files& f) { f.bill->SetField_NormalizeCPUValues(s.normalizeCpu); },
        [](const State& s, const Files& f) { f.bill->SetField_UseShiftCodes(s.useShiftCodes); },
        [](const State& s, const Files& f) { f.process->SetField_BillInputFile(s.billInputFile); },
        [](const State& s, const Files& f) {
            f.process->SetField_BillDetailFile(s.billDetailFile);
        },
        [](const State& s, const Files& f) {
            f.process->SetField_BillSummaryFile(s.billSummaryFile);
        },
        [](const State& s, const Files& f) {
            vb::Variant info = FieldArray(s.billFields, true);
            f.bill->SetField_DefineField(static_cast<long>(s.billFields.size()), info);
        },
        [](const State& s, const Files& f) {
            vb::Variant info = FieldArray(s.billRecords, false);
            f.bill->SetField_IncludeExclude(static_cast<long>(s.billRecords.size()), info);
        },
        [](const State& s, const Files& f) {
            // Proration needs both the option and a match length; with either absent, "NONE" and 0
            // replace what was stored. Type 3 with "8" stores "MONEY" and 8, and another enabled
            // type stores "RESOURCES".
            if (s.ProrationEnabled() && !s.MatchLength().empty())
                f.bill->SetField_Prorate(s.ProrationType() == 3 ? "MONEY" : "RESOURCES",
                                         Number(s.MatchLength()));
            else
                f.bill->SetField_Prorate("NONE", 0);
        },
        [](const State& s, const Files& f) {
            f.process->SetField_BillMultFile(s.billProrationTable);
        },
        [](const State& s, const Files& f) {
            f.bill->SetField_PrintProrationReport(s.printProrationReport);
        },
        [](const State& s, const Files& f) { f.bill->SetField_ClientSearch(s.clientSearch); },
        [](const State& s, const Files& f) {
            long offset = 0, l[9];
            s.BreakFieldsToStore(offset, l);
            f.bill->SetField_DefineBreakField(offset, l[0], l[1], l[2], l[3], l[4], l[5], l[6],
                                              l[7], l[8]);
        },
        [](const State& s, const Files& f) {
            // Entry 0 stores an empty value. Otherwise only the first character is kept, of a list
            // entry or of typed text alike, so a typed "X1" is stored as "X".
            f.bill->SetField_TestCharacter(s.billTraceEntry == 0 ? std::string()
                                                                 : s.billTraceText.substr(0, 1));
        },
    };
    return fields;
}

void Store(CDefinitionEditorState& state, CControlFileBill& bill, CControlFileProcess& process) {
    // This must come before the steps, because the break-field step reads the corrected boxes from
    // the state. It is also why the state is not const here.
    state.CorrectBreakFields();
    // The second pointer is null because no step in `Fields()` uses it; a new step may only go
    // through `f.process` and `f.bill`.
    MDefinitionFields::StoreAll(Fields(), state, {&process, nullptr, &bill});
}

}  // namespace tavo::CBillTabMapping
