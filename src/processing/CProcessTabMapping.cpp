/*
 * Carries the tab's settings between the process control object and the editor state, and fills in
 * the engine versions. Load reads from the object into the state; Store goes the other way through
 * the list that Fields returns; Save writes whatever the object holds, so edits reach the disk
 * only when Store has run before it. LoadVersions is independent of that path and touches only the
 * version and path texts of the state. Failures come back as message texts, and an empty list
 * means success.
 */
#include "processing/CProcessTabMapping.h"

#include <filesystem>

#include "platform/CConfigSettings.h"
#include "processing/CControlFileProcess.h"
#include "processing/CDefinitionEditorState.h"
#include "processing/MProcessingEngines.h"

namespace tavo::CProcessTabMapping {

namespace Engines = MProcessingEngines;

std::vector<std::string> Load(CControlFileProcess& file, CConfigSettings* settings,
                              CDefinitionEditorState& state, CControlFile::Missing missing) {
    std::vector<std::string> messages;
    if (!file.LoadFile(missing)) {
        messages.push_back("Unable to load Process control information: " +
                           file.LastErrorMessage());
    }
    std::string text;
    bool flag = false;
    // The getters take a variable by reference, so each one is handed the state's current value
    // first; a getter that assigns nothing leaves that setting as it was. Values behind accessors
    // pass through a local, while plain members such as autoLoadIdent are passed directly.
    text = state.Description();
    file.GetField_Description(text);
    state.SetDescription(text);
    file.GetField_AutoLoadIdentFile(state.autoLoadIdent);
    file.GetField_AutoLoadSummaryFile(state.autoLoadSummary);
    file.GetField_AutoLoadDetailFile(state.autoLoadDetail);
    file.GetField_AutoLoadResourceFile(state.autoLoadResource);
    // The remove box first: the run boxes' rules decide its final state.
    flag = state.RemoveOutput().checked;
    file.GetField_RemoveFilesBeforeProcessing(flag);
    state.SetRemoveOutput(flag);
    flag = state.RunAcct().checked;
    file.GetField_RunTAVOAcct(flag);
    state.SetRunAcct(flag);
    flag = state.RunBill().checked;
    file.GetField_RunTAVOBill(flag);
    state.SetRunBill(flag);
    file.GetField_ArchiveProcessFiles(state.archiveFiles);
    file.GetField_UseBulkLoadInterface(state.useBulkLoad);

    // The switch is read here but set only after both data sources are in the state, so that
    // ApplyConnectionSwitch works with the new switch and the new sources together.
    flag = state.UseAdminConnection();
    file.GetField_UseAdminDBConnectionInformation(flag);
    // Unlike the other locals these start empty, so the state's earlier data source is never
    // carried over into the stored one.
    std::string dsn, user, password;
    file.GetField_DSN(dsn);
    file.GetField_DSNUID(user);
    file.GetField_DSNPWD(password);
    state.SetStoredDataSource(dsn, user, password);
    // Without settings the state keeps the administrator data source it already had; the switch is
    // applied all the same.
    if (settings != nullptr) {
        state.SetAdminDataSource(settings->DataSourceName(), settings->DataSourceUserID(),
                                 settings->DataSourcePassword());
    }
    state.SetUseAdminConnection(flag);
    state.ApplyConnectionSwitch();
    file.GetField_GenerateODBCINF(state.generateOdbcInf);
    // The bill outputs the result viewers show (the account names are the
    // account tab's).
    file.GetField_BillDetailFile(state.billDetailFile);
    file.GetField_BillSummaryFile(state.billSummaryFile);
    return messages;
}

const std::vector<MDefinitionFields::Store>& Fields() {
    using State = CDefinitionEditorState;
    using Files = MDefinitionFields::Files;
    // Built on the first call and shared by later ones. The entries capture nothing and take their
    // values from the state passed in, so one list serves any editor. Each entry dereferences
    // f.process, which must therefore not be null.
    static const std::vector<MDefinitionFields::Store> fields{
        [](const State& s, const Files& f) { f.process->SetField_Description(s.Description()); },
        [](const State& s, const Files& f) {
            f.process->SetField_AutoLoadIdentFile(s.autoLoadIdent);
        },
        [](const State& s, const Files& f) {
            f.process->SetField_AutoLoadSummaryFile(s.autoLoadSummary);
        },
        [](const State& s, const Files& f) {
            f.process->SetField_AutoLoadDetailFile(s.autoLoadDetail);
        },
        [](const State& s, const Files& f) {
            f.process->SetField_AutoLoadResourceFile(s.autoLoadResource);
        },
        [](const State& s, const Files& f) {
            // Only the checked part of a box is stored. The entries just read the state, so the
            // run boxes can come before the remove box here, whereas Load needs the opposite
            // order.
            f.process->SetField_RunTAVOAcct(s.RunAcct().checked);
        },
        [](const State& s, const Files& f) {
            f.process->SetField_RunTAVOBill(s.RunBill().checked);
        },
        [](const State& s, const Files& f) {
            f.process->SetField_RemoveFilesBeforeProcessing(s.RemoveOutput().checked);
        },
        [](const State& s, const Files& f) {
            f.process->SetField_ArchiveProcessFiles(s.archiveFiles);
        },
        [](const State& s, const Files& f) {
            f.process->SetField_UseAdminDBConnectionInformation(s.UseAdminConnection());
        },
        [](const State& s, const Files& f) {
            f.process->SetField_UseBulkLoadInterface(s.useBulkLoad);
        },
        // The three texts are stored whatever the switch says (they are empty
        // while it is checked, which removes their lines).
        [](const State& s, const Files& f) { f.process->SetField_DSN(s.dsn); },
        [](const State& s, const Files& f) { f.process->SetField_DSNUID(s.dsnUserId); },
        [](const State& s, const Files& f) { f.process->SetField_DSNPWD(s.dsnPassword); },
        [](const State& s, const Files& f) {
            f.process->SetField_GenerateODBCINF(s.generateOdbcInf);
        },
    };
    return fields;
}

void Store(const CDefinitionEditorState& state, CControlFileProcess& file) {
    // The other two members of Files may be null because no entry of Fields uses them.
    MDefinitionFields::StoreAll(Fields(), state, {&file, nullptr, nullptr});
}

std::vector<std::string> Save(CControlFileProcess& file) {
    if (file.SaveFile()) return {};
    return {"Unable to update the Process control file: " + file.LastErrorMessage()};
}

namespace {

// Both texts are overwritten on every call. An engine that is found but has no version gives
// "Unknown" with its real path, so "Not found" in the path means that Locate failed; LoadVersions
// tests for exactly that text, and the two must stay the same.
void Show(const char* progId, std::string& version, std::string& path) {
    const Engines::Location location = Engines::Locate(progId);
    if (!location.found) {
        version = path = "Not found";
        return;
    }
    version = location.fileVersion.empty() ? "Unknown" : location.fileVersion;
    path = location.path;
}

}  // namespace

void LoadVersions(CDefinitionEditorState& state) {
    EditorVersions& v = state.versions;
    Show(Engines::AccountEngineProgID, v.acctVersion, v.acctPath);
    // Set before the lookup, so it stands both when the account engine is missing and when the
    // library yields no version. The library has no registration of its own here: its folder is
    // taken from the account engine, so "/a/b/engine" leads to a search in "/a/b".
    v.resr1Version = "Not found";
    if (v.acctPath != "Not found") {
        const std::string library =
            (std::filesystem::path(v.acctPath).parent_path() / Engines::ResourceLibraryName)
                .string();
        const std::string version = Engines::FileVersionOf(library);
        if (!version.empty()) v.resr1Version = version;
    }
    Show(Engines::BillEngineProgID, v.billVersion, v.billPath);
    Show(Engines::SortProgID, v.sortVersion, v.sortPath);
}

}  // namespace tavo::CProcessTabMapping
