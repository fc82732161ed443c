#include "processing/CDefinitionEditorState.h"

namespace tavo {

void CDefinitionEditorState::SetDefinitionPath(const std::string& path) {
    definitionPath_ = path.empty() || path.back() != '/' ? path + "/" : path;
}

std::string CDefinitionEditorState::Caption() const {
    if (definitionName_.empty()) return "Edit Process Definition";
    std::string caption = "Edit Process Definition '" + definitionName_ + "'";
    if (!description_.empty()) caption += ": " + description_;
    return caption;
}

void CDefinitionEditorState::RunBoxChanged(bool checked, const EditorCheck& other) {
    if (!checked) {
        removeOutput_ = {false, false};
    } else if (other.checked) {
        removeOutput_ = {true, true};
    }
}

void CDefinitionEditorState::SetRunAcct(bool checked) {
    if (runAcct_.checked == checked) return;
    runAcct_.checked = checked;
    RunBoxChanged(checked, runBill_);
}

void CDefinitionEditorState::SetRunBill(bool checked) {
    if (runBill_.checked == checked) return;
    runBill_.checked = checked;
    RunBoxChanged(checked, runAcct_);
}

void CDefinitionEditorState::SetUseAdminConnection(bool checked) {
    if (useAdmin_ == checked) return;
    useAdmin_ = checked;
    ApplyConnectionSwitch();
}

void CDefinitionEditorState::ApplyConnectionSwitch() {
    if (useAdmin_) {
        dsn.clear();
        dsnUserId.clear();
        dsnPassword.clear();
    } else if (storedDsn_.empty()) {
        dsn = adminDsn_;
        dsnUserId = adminUser_;
        dsnPassword = adminPassword_;
    } else {
        dsn = storedDsn_;
        dsnUserId = storedUser_;
        dsnPassword = storedPassword_;
    }
}

void CDefinitionEditorState::SetStoredDataSource(const std::string& dsnText,
                                                 const std::string& user,
                                                 const std::string& password) {
    storedDsn_ = dsnText;
    storedUser_ = user;
    storedPassword_ = password;
}

void CDefinitionEditorState::SetAdminDataSource(const std::string& dsnText,
                                                const std::string& user,
                                                const std::string& password) {
    adminDsn_ = dsnText;
    adminUser_ = user;
    adminPassword_ = password;
}

std::string CDefinitionEditorState::HelpTopic(int mainTab, int innerTab) {
    static const char* const process[] = {"process_options", "process_options_processing",
                                          "process_options_database"};
    static const char* const account[] = {"tavo_account_options", "tavo_account_options_files",
                                          "tavo_account_options_accounts",
                                          "tavo_account_options_shifts",
                                          "tavo_account_options_trace"};
    static const char* const bill[] = {"tavo_bill_options",         "tavo_bill_options_files",
                                       "tavo_bill_options_define",  "tavo_bill_options_include",
                                       "tavo_bill_options_proration", "tavo_bill_options_client",
                                       "tavo_bill_options_trace"};
    auto pick = [innerTab](const char* const* topics, int count) -> std::string {
        return innerTab >= 0 && innerTab < count ? topics[innerTab] : "tavo_admin";
    };
    switch (mainTab) {
        case 0:
            return pick(process, 3);
        case 1:
            return pick(account, 5);
        case 2:
            return pick(bill, 7);
        case 3:
            return innerTab == 2 ? "process_results_viewer" : "process_results_acctbill";
        case 4:
            return "versions";
        default:
            return "tavo_admin";
    }
}

}  // namespace tavo
