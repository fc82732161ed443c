#pragma once

#include <string>
#include <vector>

#include "platform/CTableConfigOptions.h"
#include "vb/Variant.h"

namespace tavo {

/// The three places a named configuration option can live.
enum class EConfigOptionScope { Global, User, Group };

/// One row of an option list: keyed "O#" + name.
struct ConfigOptionRow {
    std::string Key;
    std::string Name;
    std::string Description;
    std::string Value;
    friend bool operator==(const ConfigOptionRow&, const ConfigOptionRow&) = default;
};

/// Everything in which the option list and option edit windows of the global,
/// user and group scopes differ: their names, captions, texts, help topics and
/// the `CTableConfigOptions` members they call. The windows take all of it from
/// here, so the three cannot drift apart. In every text, `Id` is the user's or
/// group's id (unused at global scope) and `Name` the option's name.
class CConfigOptionScope {
  public:
    static const CConfigOptionScope& Of(EConfigOptionScope Scope);

    EConfigOptionScope Scope() const { return scope_; }

    // The list window.
    const char* ListWindowName() const;
    const char* ListWrapperName() const;
    const char* ListCaption() const;
    /// "User:" or "Group:"; empty at global scope, where no id is shown.
    const char* ScopeLabel() const;
    /// The object name of the label showing the id ("lblUserID", "lblGroupID"; "" at global scope).
    const char* IdLabelName() const;
    const char* InputBoxTitle() const;
    const char* InputBoxPrompt() const;
    const char* QuestionTitle() const;
    const char* ListHelpTopic() const;
    std::string LoadFailureText(const std::string& Id) const;
    std::string AlreadyExistsText(const std::string& Name, const std::string& Id) const;
    std::string AddFailureText(const std::string& Name, const std::string& Id) const;
    /// Begins the box of an option whose edit window could not read it; the
    /// reason follows.
    std::string EditFailureText(const std::string& Name, const std::string& Id) const;
    /// The box of an option removed since the list was read.
    std::string GoneText(const std::string& Name, const std::string& Id) const;
    std::string QuestionForSeveral(const std::string& Id) const;
    std::string QuestionForOne(const std::string& Name, const std::string& Id) const;
    std::string RemoveFailureText(const std::string& Name) const;
    /// The text that refuses adding a name the system keeps for itself at
    /// global scope (`CTableConfigOptions::IsSystemOption`); empty for a name
    /// that may be added.
    std::string SystemOptionText(const std::string& Name) const;

    // The edit window.
    const char* EditWindowName() const;
    const char* EditWrapperName() const;
    const char* EditCaption() const;
    const char* EditRefreshMember() const;
    const char* EditHelpTopic() const;
    const char* SaveFailureText() const;

    // The option table's members of this scope (the id is ignored at global scope).
    bool GetList(CTableConfigOptions& Table, const std::string& Id, vb::Variant& ListRet,
                 long& ListCntRet) const;
    bool Exists(CTableConfigOptions& Table, const std::string& Id, const std::string& Name) const;
    /// Creates the option with an empty value; a user's or group's only while
    /// the user or group exists.
    bool Create(CTableConfigOptions& Table, const std::string& Id, const std::string& Name) const;
    bool Remove(CTableConfigOptions& Table, const std::string& Id, const std::string& Name) const;
    bool GetInformation(CTableConfigOptions& Table, const std::string& Id, const std::string& Name,
                        vb::Variant& Value, std::string& Description, long& Sequence,
                        ECONFIGOPTION_PROPTYPES& Type) const;
    bool SetInformation(CTableConfigOptions& Table, const std::string& Id, const std::string& Name,
                        const vb::Variant& Value, const std::string& Description, long Sequence,
                        ECONFIGOPTION_PROPTYPES Type) const;
    /// The edit window's write: what changed from `Read` (the option as the
    /// window read it); an option removed meanwhile is not written again.
    bool SetInformationChanges(CTableConfigOptions& Table, const std::string& Id,
                               const std::string& Name,
                               const CTableConfigOptions::OptionInformation& Read,
                               const CTableConfigOptions::OptionInformation& Values) const;

    /// The key of an option's row: "O#" + name.
    static std::string RowKey(const std::string& Name);
    /// The rows of a list returned by `GetList` (a (column, row) array of name,
    /// value, description, type, sequence and shown-flag), in its order, of
    /// the records whose shown-flag is True.
    static std::vector<ConfigOptionRow> Rows(const vb::Variant& List, long Count);

  private:
    explicit CConfigOptionScope(EConfigOptionScope Scope) : scope_(Scope) {}
    const char* Pick(const char* Global, const char* User, const char* Group) const;

    EConfigOptionScope scope_;
};

}  // namespace tavo
