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

long Number(const std::string& text) {
    return text.empty() ? 0 : std::stol(text);
}

}  // namespace

std::vector<std::string> Load(CControlFileBill& bill, const CControlFileProcess& process,
                              CDefinitionEditorState& state, vb::Date today) {
    std::vector<std::string> messages;
    if (!bill.LoadFile())
        messages.push_back("Unable to load Bill control information: " + bill.LastErrorMessage());
    state.billProcessType = 0;
    std::string type;
    bill.GetField_Process(type);
    if (!type.empty()) {
        const auto& entries = CDefinitionEditorState::BillProcessTypes();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (vb::UCase(entries[i].substr(0, type.size())) == vb::UCase(type))
                state.billProcessType = static_cast<int>(i);
    }
    long day = 0;
    bill.GetField_DefaultCloseDay(day);
    state.billCloseDay = day >= 1 && day <= 31 ? static_cast<int>(day) : 0;
    std::string start, end;
    bill.GetField_DateSelection(start, end);
    state.billDates.Load(start, end, today);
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
    state.clientOffset = offset < 1 ? "1" : std::to_string(offset);
    for (int i = 0; i < 9; ++i)
        state.clientLengths[i] = lengths[i] < 1 ? "" : std::to_string(lengths[i]);
    std::string trace;
    bill.GetField_TestCharacter(trace);
    LoadTrace(trace, state);
    return messages;
}

void Store(CDefinitionEditorState& state, CControlFileBill& bill, CControlFileProcess& process) {
    bill.SetField_Process(
        CDefinitionEditorState::BillProcessTypes()[static_cast<std::size_t>(state.billProcessType)]);
    bill.SetField_DefaultCloseDay(state.billCloseDay);
    std::string start, end;
    if (state.billDates.ToStore(start, end)) bill.SetField_DateSelection(start, end);
    if (state.billReportDates.ToStore(start, end)) bill.SetField_ReportDate(start, end);
    long period = 0;
    if (state.BillPeriodToStore(period)) bill.SetField_AccountingPeriod(period);
    bill.SetField_BackLoadData(state.backLoadData);
    bill.SetField_DynamicClientAdd(state.addNewClients);
    bill.SetField_NormalizeCPUValues(state.normalizeCpu);
    bill.SetField_UseShiftCodes(state.useShiftCodes);
    process.SetField_BillInputFile(state.billInputFile);
    process.SetField_BillDetailFile(state.billDetailFile);
    process.SetField_BillSummaryFile(state.billSummaryFile);
    // The field rows were checked before anything was stored.
    auto array = [](const CDefinitionEditorState::GridRows& rows, bool fields) {
        if (rows.empty()) return vb::Variant();
        vb::VariantArray info({{1, 4}, {1, static_cast<long>(rows.size())}});
        for (long k = 1; k <= static_cast<long>(rows.size()); ++k) {
            const auto& row = rows[static_cast<std::size_t>(k - 1)];
            auto cell = [&row](std::size_t c) { return c < row.size() ? row[c] : std::string(); };
            if (fields) {
                info.At(1, k) = cell(0);
                info.At(2, k) = static_cast<int32_t>(Number(vb::Trim(cell(1))));
                info.At(3, k) = static_cast<int32_t>(Number(vb::Trim(cell(2))));
                info.At(4, k) = cell(3);
            } else {
                info.At(1, k) = vb::UCase(cell(0));
                for (std::size_t c = 1; c < 4; ++c) info.At(static_cast<long>(c) + 1, k) = cell(c);
            }
        }
        return vb::Variant(std::move(info));
    };
    bill.SetField_DefineField(static_cast<long>(state.billFields.size()),
                              array(state.billFields, true));
    bill.SetField_IncludeExclude(static_cast<long>(state.billRecords.size()),
                                 array(state.billRecords, false));
    if (state.ProrationEnabled() && !state.MatchLength().empty())
        bill.SetField_Prorate(state.ProrationType() == 3 ? "MONEY" : "RESOURCES",
                              Number(state.MatchLength()));
    else
        bill.SetField_Prorate("NONE", 0);
    process.SetField_BillMultFile(state.billProrationTable);
    bill.SetField_PrintProrationReport(state.printProrationReport);
    bill.SetField_ClientSearch(state.clientSearch);
    state.CorrectBreakFields();
    long lengths[9];
    for (int i = 0; i < 9; ++i) lengths[i] = Number(state.clientLengths[i]);
    bill.SetField_DefineBreakField(Number(state.clientOffset), lengths[0], lengths[1],
                                   lengths[2], lengths[3], lengths[4], lengths[5], lengths[6],
                                   lengths[7], lengths[8]);
    bill.SetField_TestCharacter(state.billTraceEntry == 0 ? std::string()
                                                          : state.billTraceText.substr(0, 1));
}

}  // namespace tavo::CBillTabMapping
