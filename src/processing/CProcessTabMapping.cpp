#include "processing/CProcessTabMapping.h"

#include <filesystem>

#include "platform/CConfigSettings.h"
#include "processing/CControlFileProcess.h"
#include "processing/CDefinitionEditorState.h"
#include "processing/MProcessingEngines.h"

namespace tavo::CProcessTabMapping {

namespace Engines = MProcessingEngines;

std::vector<std::string> Load(CControlFileProcess& file, CConfigSettings* settings,
                              CDefinitionEditorState& state) {
    std::vector<std::string> messages;
    if (!file.LoadFile()) {
        messages.push_back("Unable to load Process control information: " +
                           file.LastErrorMessage());
    }
    std::string text;
    bool flag = false;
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

    flag = state.UseAdminConnection();
    file.GetField_UseAdminDBConnectionInformation(flag);
    std::string dsn, user, password;
    file.GetField_DSN(dsn);
    file.GetField_DSNUID(user);
    file.GetField_DSNPWD(password);
    state.SetStoredDataSource(dsn, user, password);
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

void Store(const CDefinitionEditorState& state, CControlFileProcess& file) {
    file.SetField_Description(state.Description());
    file.SetField_AutoLoadIdentFile(state.autoLoadIdent);
    file.SetField_AutoLoadSummaryFile(state.autoLoadSummary);
    file.SetField_AutoLoadDetailFile(state.autoLoadDetail);
    file.SetField_AutoLoadResourceFile(state.autoLoadResource);
    file.SetField_RunTAVOAcct(state.RunAcct().checked);
    file.SetField_RunTAVOBill(state.RunBill().checked);
    file.SetField_RemoveFilesBeforeProcessing(state.RemoveOutput().checked);
    file.SetField_ArchiveProcessFiles(state.archiveFiles);
    file.SetField_UseAdminDBConnectionInformation(state.UseAdminConnection());
    file.SetField_UseBulkLoadInterface(state.useBulkLoad);
    // The three texts are stored whatever the switch says (they are empty
    // while it is checked, which removes their lines).
    file.SetField_DSN(state.dsn);
    file.SetField_DSNUID(state.dsnUserId);
    file.SetField_DSNPWD(state.dsnPassword);
    file.SetField_GenerateODBCINF(state.generateOdbcInf);
}

std::vector<std::string> Save(CControlFileProcess& file) {
    if (file.SaveFile()) return {};
    return {"Unable to update the Process control file: " + file.LastErrorMessage()};
}

namespace {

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
