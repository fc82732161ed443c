/*
 * Puts the definition editor's values into the process, account and bill control files and saves
 * the three together. `StoreChanged` finds out what the user altered by trial: it runs each store
 * on throwaway copies of the files and compares the resulting lines, so a store needs no
 * comparison of its own. `SaveAll` writes the result and turns a failed save into one text to
 * show.
 */
#include "processing/MDefinitionFields.h"

#include <optional>

#include "processing/CControlFileAcct.h"
#include "processing/CControlFileBill.h"
#include "processing/CControlFileProcess.h"
#include "processing/CDefinitionEditorState.h"

namespace tavo::MDefinitionFields {

namespace {

/// Copies of the files a value is tried on.
struct Copies {
    std::optional<CControlFileProcess> process;
    std::optional<CControlFileAcct> acct;
    std::optional<CControlFileBill> bill;

    // Copies the contents, so a trial store does not reach the caller's files. A null pointer
    // leaves its optional empty, and `View` hands it on as null.
    explicit Copies(const Files& files) {
        if (files.process != nullptr) process = *files.process;
        if (files.acct != nullptr) acct = *files.acct;
        if (files.bill != nullptr) bill = *files.bill;
    }
    Files View() {
        return {process ? &*process : nullptr, acct ? &*acct : nullptr, bill ? &*bill : nullptr};
    }
    // Both sides must be built from the same `Files`: only this side's optionals are tested before
    // the other's are dereferenced.
    bool SameLines(const Copies& other) const {
        return (!process || process->SameLines(*other.process)) &&
               (!acct || acct->SameLines(*other.acct)) && (!bill || bill->SameLines(*other.bill));
    }
};

}  // namespace

void StoreAll(const std::vector<Store>& stores, const CDefinitionEditorState& state,
              const Files& files) {
    for (const Store& store : stores) store(state, files);
}

void StoreChanged(const std::vector<Store>& stores, const CDefinitionEditorState& state,
                  const CDefinitionEditorState& loaded, const Files& files) {
    for (const Store& store : stores) {
        // Copied anew for each store, so both hold what earlier stores have already put into
        // `files`, and each value is tried on the current lines.
        Copies before(files), after(files);
        store(loaded, before.View());
        store(state, after.View());
        if (!before.SameLines(after)) store(state, files);
    }
}

namespace {

/// "A", "A and B", "A, B and C".
std::string Names(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // With three names, i = 1 adds ", " and i = 2, the last, adds " and "; with two, i = 1 is
        // already the last.
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

}  // namespace

std::string SaveAll(const Files& files) {
    struct Saved {
        CControlFile* file;
        const char* kind;
        const char* name;
    };
    // `failed` indexes this order. All three pointers must be set, since `Changed` is called on
    // each.
    const Saved all[] = {{files.process, "Process", "ProcessCntl.txt"},
                         {files.acct, "Account", "AcctCntl.txt"},
                         {files.bill, "Bill", "BillCntl.txt"}};
    std::vector<CControlFile*> list;
    std::vector<std::string> changed;
    for (const Saved& saved : all) {
        list.push_back(saved.file);
        if (saved.file->Changed()) changed.push_back(saved.name);
    }
    std::size_t failed = 0, renamed = 0;
    if (CControlFile::SaveTogether(list, failed, renamed)) return {};
    std::string text = std::string("Unable to update the ") + all[failed].kind +
                       " control file: " + list[failed]->LastErrorMessage() + "\r\n\r\n";
    if (renamed == 0) {
        text += "No control file was saved";
        return text + (changed.empty()
                           ? "."
                           : ": the changes to " + Names(changed) + " were not written.");
    }
    // A rename that failed after others were made: say which are saved.
    std::vector<std::string> written, unwritten;
    // The first `renamed` names count as written: with all three changed and `renamed` 1,
    // ProcessCntl.txt is told as saved and the other two as not written.
    for (const std::string& name : changed)
        (written.size() < renamed ? written : unwritten).push_back(name);
    return text + Names(written) + (written.size() == 1 ? " was" : " were") +
           " saved; the changes to " + Names(unwritten) + " were not written.";
}

}  // namespace tavo::MDefinitionFields
