#include "processing/CAcctTabMapping.h"

#include "processing/CControlFileAcct.h"
#include "processing/CControlFileProcess.h"
#include "processing/CDefinitionEditorState.h"
#include "vb/Strings.h"

namespace tavo::CAcctTabMapping {

namespace {

std::string OrDefault(const std::string& text, const char* otherwise) {
    return text.empty() ? std::string(otherwise) : text;
}

std::string Collision(const char* first, const char* consequence, const char* remedy) {
    return std::string(first) +
           "\r\n\r\nThis is an error and should be corrected before attempting processing. " +
           consequence + "\r\n\r\n" + remedy;
}

}  // namespace

std::vector<std::string> Load(CControlFileAcct& acct, const CControlFileProcess& process,
                              CDefinitionEditorState& state, vb::Date today) {
    std::vector<std::string> messages;
    if (!acct.LoadFile()) {
        messages.push_back("Unable to load Account control information: " +
                           acct.LastErrorMessage());
    }
    // Process type: the last entry the stored text begins, in any case.
    state.SetAcctProcessType(0);
    std::string type;
    acct.GetField_Process(type);
    if (!type.empty()) {
        const auto& entries = CDefinitionEditorState::AcctProcessTypes();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (vb::UCase(entries[i].substr(0, type.size())) == vb::UCase(type))
                state.SetAcctProcessType(static_cast<int>(i));
    }
    std::string start, end;
    acct.GetField_DateSelection(start, end);
    state.LoadAcctDateSelection(start, end, today);

    std::string text;
    process.GetField_AcctInputFile(text);
    state.acctInputFile = OrDefault(text, "CurrentXsr.txt");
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
    acct.GetField_ExceptionFileProcessing(state.exceptionProcessing);

    // Trace flag: the first entry beginning with the stored character, else
    // the stored text typed into the box.
    std::string trace;
    acct.GetField_TestCharacter(trace);
    state.acctTraceEntry = -1;
    state.acctTraceText = trace;
    const auto& flags = CDefinitionEditorState::AcctTraceFlags();
    for (std::size_t i = 0; i < flags.size() && state.acctTraceEntry < 0; ++i) {
        if (flags[i].substr(0, 1) == trace) {
            state.acctTraceEntry = static_cast<int>(i);
            state.acctTraceText = flags[i];
        }
    }
    if (state.acctTraceEntry < 0 && trace.empty()) {
        state.acctTraceEntry = 0;
        state.acctTraceText = flags[0];
    }
    acct.GetField_VerifyData(state.verifyData);
    return messages;
}

void StoreGeneral(const CDefinitionEditorState& state, CControlFileAcct& acct) {
    const auto& types = CDefinitionEditorState::AcctProcessTypes();
    const int type = state.AcctProcessType();
    acct.SetField_Process(type >= 0 && type < static_cast<int>(types.size())
                              ? types[static_cast<std::size_t>(type)]
                              : std::string());
    std::string start, end;
    if (state.AcctDateSelectionToStore(start, end)) acct.SetField_DateSelection(start, end);
}

std::string FileCollision(const CDefinitionEditorState& state) {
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

void StoreFiles(const CDefinitionEditorState& state, CControlFileAcct& acct,
                CControlFileProcess& process) {
    process.SetField_AcctInputFile(state.acctInputFile);
    process.SetField_AcctOutputDetailFile(state.acctDetailFile);
    process.SetField_AcctOutputIdentFile(state.acctIdentFile);
    acct.SetField_EliminateDuplicateIdentifiers(state.eliminateDuplicateIdentifiers);
    process.SetField_AcctOutputExceptionFile(state.acctExceptionFile);
    process.SetField_CreateXSRPFile(state.createXsrp);
    acct.SetField_WriteXSRPlusFile(state.createXsrp);
}

std::string XsrpCollision(const CDefinitionEditorState& state) {
    if (state.createXsrp && state.xsrpFile == state.acctInputFile)
        return Collision("The XSR+ Output File has the name as the Account Input File.",
                         "Corruption of the Account Input File will result.",
                         "To fix this problem, change the name of the Xsr Plus Output File.");
    return {};
}

void StoreRest(const CDefinitionEditorState& state, CControlFileAcct& acct,
               CControlFileProcess& process) {
    process.SetField_XSRPFile(state.xsrpFile);
    acct.SetField_TestCharacter(state.acctTraceEntry == 0 ? std::string()
                                                          : state.acctTraceText.substr(0, 1));
    acct.SetField_VerifyData(state.verifyData);
}

}  // namespace tavo::CAcctTabMapping
