/*
 * Turns one scope value into the texts, names and table calls that the option windows need. A
 * caller gets a shared object from Of and asks it for everything else; fixed strings go through
 * Pick, while composed messages and table calls switch on the scope themselves. The objects hold
 * nothing but their scope, so the table, the id and the option name are passed in on each call.
 * For a list, GetList fills a variant array and a count, and Rows turns these into display rows.
 * When an option is added, SystemOptionText and Exists have to be asked before Create, which does
 * not repeat their checks.
 */
#include "configui/CConfigOptionScope.h"

namespace tavo {

// The three objects are built on the first call and live until the program ends, so callers may
// keep the reference and must not delete it. Initialisation of function-local statics is
// thread-safe in C++.
const CConfigOptionScope& CConfigOptionScope::Of(EConfigOptionScope Scope) {
    static const CConfigOptionScope global(EConfigOptionScope::Global);
    static const CConfigOptionScope user(EConfigOptionScope::User);
    static const CConfigOptionScope group(EConfigOptionScope::Group);
    switch (Scope) {
        case EConfigOptionScope::User: return user;
        case EConfigOptionScope::Group: return group;
        // Global leaves the switch and shares the return below it, a pattern repeated throughout
        // this class. Without a default label, a compiler can warn at each switch when a new scope
        // is added to the enum.
        case EConfigOptionScope::Global: break;
    }
    return global;
}

// Returns one of the three pointers as it is, without copying. The callers here pass string
// literals, so the result stays valid for the whole run and nobody owns it. The arguments must
// keep the order global, user, group; a swapped pair would compile and give one scope the other's
// text.
const char* CConfigOptionScope::Pick(const char* Global, const char* User,
                                     const char* Group) const {
    switch (scope_) {
        case EConfigOptionScope::User: return User;
        case EConfigOptionScope::Group: return Group;
        case EConfigOptionScope::Global: break;
    }
    return Global;
}

// The group names shorten "Option" to "Opt", unlike the global and user ones, so a name cannot be
// built by inserting the scope into the global name. Each is therefore spelled out in full.
const char* CConfigOptionScope::ListWindowName() const {
    return Pick("FConfigOptionLstMaint", "FUserConfigOptionLstMaint", "FGroupConfigOptLstMaint");
}
const char* CConfigOptionScope::ListWrapperName() const {
    return Pick("CFConfigOptionLstMaint", "CFUserConfigOptionLstMaint",
                "CFGroupConfigOptLstMaint");
}
const char* CConfigOptionScope::ListCaption() const {
    return Pick("Configuration Options List Maintenance",
                "User Configuration Options List Maintenance",
                "Group Configuration Options List Maintenance");
}
// Empty at global scope together with IdLabelName, so either one tells a caller that there is no
// id to show.
const char* CConfigOptionScope::ScopeLabel() const { return Pick("", "User:", "Group:"); }
const char* CConfigOptionScope::IdLabelName() const { return Pick("", "lblUserID", "lblGroupID"); }
const char* CConfigOptionScope::InputBoxTitle() const {
    return Pick("Add New Configuration Option", "Add New User Configuration Option",
                "Add New Group Configuration Option");
}
const char* CConfigOptionScope::InputBoxPrompt() const {
    return Pick("Enter new Configuration Option name:",
                "Enter new User Configuration Option name:",
                "Enter new Group Configuration Option name:");
}
const char* CConfigOptionScope::QuestionTitle() const {
    return Pick("Remove Configuration Option", "Remove User Configuration Option",
                "Remove Group Configuration Option");
}
// These topics are keys of their own and follow no common pattern with those of EditHelpTopic, so
// neither set can be derived from the other.
const char* CConfigOptionScope::ListHelpTopic() const {
    return Pick("config_option_settings", "user_config_options", "group_config_options");
}

// The trailing colon and space leave room for the caller to append the reason, as in the add,
// edit, remove and save failure texts. The id is quoted as given, even when it is empty.
std::string CConfigOptionScope::LoadFailureText(const std::string& Id) const {
    switch (scope_) {
        case EConfigOptionScope::User: return "Unable to load options list for user '" + Id + "': ";
        case EConfigOptionScope::Group:
            return "Unable to load options list for group '" + Id + "': ";
        case EConfigOptionScope::Global: break;
    }
    return "Unable to load config options list: ";
}

std::string CConfigOptionScope::AlreadyExistsText(const std::string& Name,
                                                  const std::string& Id) const {
    // The part common to all scopes is built once, so only the ending depends on the scope. For
    // the name "Timeout" and the user "jdoe" the result is "Configuration option 'Timeout' already
    // exists for user 'jdoe'".
    const std::string head = "Configuration option '" + Name + "' already exists";
    switch (scope_) {
        case EConfigOptionScope::User: return head + " for user '" + Id + "'";
        case EConfigOptionScope::Group: return head + " for group '" + Id + "'";
        case EConfigOptionScope::Global: break;
    }
    return head + ".";
}

std::string CConfigOptionScope::AddFailureText(const std::string& Name,
                                               const std::string& Id) const {
    switch (scope_) {
        case EConfigOptionScope::User:
            return "Unable to add user configuration option '" + Name + "' for user '" + Id +
                   "': ";
        case EConfigOptionScope::Group:
            return "Unable to add group configuration option '" + Name + "' for group '" + Id +
                   "': ";
        case EConfigOptionScope::Global: break;
    }
    return "Unable to add configuration option '" + Name + "': ";
}

std::string CConfigOptionScope::EditFailureText(const std::string& Name,
                                                const std::string& Id) const {
    switch (scope_) {
        case EConfigOptionScope::User:
            return "Unable to edit user configuration option '" + Name + "' for user '" + Id +
                   "': ";
        case EConfigOptionScope::Group:
            return "Unable to edit group configuration option '" + Name + "' for group '" + Id +
                   "': ";
        case EConfigOptionScope::Global: break;
    }
    return "Unable to edit configuration option '" + Name + "': ";
}

// A complete sentence, unlike the failure texts: it ends in a period and expects no reason after
// it.
std::string CConfigOptionScope::GoneText(const std::string& Name, const std::string& Id) const {
    const std::string head = "Configuration option '" + Name + "' no longer exists";
    switch (scope_) {
        case EConfigOptionScope::User: return head + " for user '" + Id + "'.";
        case EConfigOptionScope::Group: return head + " for group '" + Id + "'.";
        case EConfigOptionScope::Global: break;
    }
    return head + ".";
}

// Takes no option name, because it asks whether each deletion should be confirmed separately.
// QuestionForOne is the counterpart that names the single option.
std::string CConfigOptionScope::QuestionForSeveral(const std::string& Id) const {
    const std::string head = "Would you like to confirm deleting each configuration option";
    switch (scope_) {
        case EConfigOptionScope::User: return head + " for user '" + Id + "'?";
        case EConfigOptionScope::Group: return head + " for group '" + Id + "'?";
        case EConfigOptionScope::Global: break;
    }
    return head + "?";
}

std::string CConfigOptionScope::QuestionForOne(const std::string& Name,
                                               const std::string& Id) const {
    const std::string head = "Do you want to remove configuration option '" + Name + "'";
    switch (scope_) {
        case EConfigOptionScope::User: return head + " for user '" + Id + "'?";
        case EConfigOptionScope::Group: return head + " for group '" + Id + "'?";
        case EConfigOptionScope::Global: break;
    }
    return head + "?";
}

// The wording is the same in all three scopes, so no id is needed and the scope is not consulted.
std::string CConfigOptionScope::RemoveFailureText(const std::string& Name) const {
    return "Unable to remove configuration option '" + Name + "': ";
}

// An empty result means that the name is not refused. The scope is tested first, so at user and
// group scope the name is never looked up and a system option's name passes there.
std::string CConfigOptionScope::SystemOptionText(const std::string& Name) const {
    if (scope_ != EConfigOptionScope::Global || !CTableConfigOptions::IsSystemOption(Name))
        return "";
    return "Configuration option '" + Name +
           "' is kept by the system; it cannot be added, changed or removed here.";
}

const char* CConfigOptionScope::EditWindowName() const {
    return Pick("FConfigOptionMaint", "FUserConfigOptionMaint", "FGroupConfigOptMaint");
}
// The strings match the names of the wrapper classes, but nothing ties the two together at compile
// time. Renaming a class means changing the string here as well.
const char* CConfigOptionScope::EditWrapperName() const {
    return Pick("CFConfigOptionMaint", "CFUserConfigOptionMaint", "CFGroupConfigOptMaint");
}
const char* CConfigOptionScope::EditCaption() const {
    return Pick("Configuration Option Maintenance", "User Configuration Option Maintenance",
                "Group Configuration Option Maintenance");
}
// These are the names of the wrappers' refresh methods, held as text. The methods differ in their
// parameters too: the group one takes the group's id before the option's name, the global one
// takes the option's name alone.
const char* CConfigOptionScope::EditRefreshMember() const {
    return Pick("RefreshConfigOption", "RefreshUserConfigOption", "RefreshGroupConfigOption");
}
const char* CConfigOptionScope::EditHelpTopic() const {
    return Pick("configoptions", "user_configoptions", "group_configoptions");
}
// The group table is called UserGroupConfigOptions, although the windows and captions of that
// scope say only "Group".
const char* CConfigOptionScope::SaveFailureText() const {
    return Pick("Unable to update ConfigOptions table: ",
                "Unable to update UserConfigOptions table: ",
                "Unable to update UserGroupConfigOptions table: ");
}

// ListRet and ListCntRet belong together: Rows needs both from the same call. The table's own
// success flag is passed on unchanged, as in the other forwarding methods below.
bool CConfigOptionScope::GetList(CTableConfigOptions& Table, const std::string& Id,
                                 vb::Variant& ListRet, long& ListCntRet) const {
    switch (scope_) {
        case EConfigOptionScope::User: return Table.GetUserConfigOptionList(Id, ListRet, ListCntRet);
        case EConfigOptionScope::Group:
            return Table.GetUserGroupConfigOptionList(Id, ListRet, ListCntRet);
        case EConfigOptionScope::Global: break;
    }
    return Table.GetConfigOptionList(ListRet, ListCntRet);
}

// Only the global branch also compares the name with the fixed properties, and it does so first,
// so a match is reported without asking the table. User and group options are looked up by id and
// name alone.
bool CConfigOptionScope::Exists(CTableConfigOptions& Table, const std::string& Id,
                                const std::string& Name) const {
    switch (scope_) {
        case EConfigOptionScope::User: return Table.UserConfigOptionExists(Id, Name);
        case EConfigOptionScope::Group: return Table.UserGroupConfigOptionExists(Id, Name);
        case EConfigOptionScope::Global: break;
    }
    // A fixed property is no option row, but creating an option of its name
    // would write into the property: such a name counts as taken.
    return CTableConfigOptions::IsFixedPropertyAnyCase(Name) || Table.ConfigOptionExists(Name);
}

// At global scope this goes through the value setter and not through an add member, so it does not
// by itself tell a new option from a fixed property of the same name. Exists must have returned
// false beforehand.
bool CConfigOptionScope::Create(CTableConfigOptions& Table, const std::string& Id,
                                const std::string& Name) const {
    // A variant holding a zero-length string, which is not the same as an Empty or Null variant.
    // Only the global branch uses it; the user and group members receive no value.
    const vb::Variant empty{std::string()};
    switch (scope_) {
        case EConfigOptionScope::User: return Table.AddUserConfigOption(Id, Name);
        case EConfigOptionScope::Group: return Table.AddUserGroupConfigOption(Id, Name);
        case EConfigOptionScope::Global: break;
    }
    return Table.SetConfigOptionValue(Name, empty);
}

bool CConfigOptionScope::Remove(CTableConfigOptions& Table, const std::string& Id,
                                const std::string& Name) const {
    switch (scope_) {
        case EConfigOptionScope::User: return Table.RemoveUserConfigOption(Id, Name);
        case EConfigOptionScope::Group: return Table.RemoveUserGroupConfigOption(Id, Name);
        case EConfigOptionScope::Global: break;
    }
    return Table.RemoveConfigOption(Name);
}

// Value, Description, Sequence and Type are passed by reference for the table to fill. Use them
// only after a true result.
bool CConfigOptionScope::GetInformation(CTableConfigOptions& Table, const std::string& Id,
                                        const std::string& Name, vb::Variant& Value,
                                        std::string& Description, long& Sequence,
                                        ECONFIGOPTION_PROPTYPES& Type) const {
    switch (scope_) {
        case EConfigOptionScope::User:
            return Table.GetUserConfigOptionInformation(Id, Name, Value, Description, Sequence,
                                                        Type);
        case EConfigOptionScope::Group:
            return Table.GetUserGroupConfigOptionInformation(Id, Name, Value, Description,
                                                             Sequence, Type);
        case EConfigOptionScope::Global: break;
    }
    return Table.GetConfigOptionInformation(Name, Value, Description, Sequence, Type);
}

// Hands over all four properties without the state they were read in, so this call gives the table
// nothing to detect a change made in the meantime. SetInformationChanges is the variant that
// passes that state along.
bool CConfigOptionScope::SetInformation(CTableConfigOptions& Table, const std::string& Id,
                                        const std::string& Name, const vb::Variant& Value,
                                        const std::string& Description, long Sequence,
                                        ECONFIGOPTION_PROPTYPES Type) const {
    switch (scope_) {
        case EConfigOptionScope::User:
            return Table.SetUserConfigOptionInformation(Id, Name, Value, Description, Sequence,
                                                        Type);
        case EConfigOptionScope::Group:
            return Table.SetUserGroupConfigOptionInformation(Id, Name, Value, Description,
                                                             Sequence, Type);
        case EConfigOptionScope::Global: break;
    }
    return Table.SetConfigOptionInformation(Name, Value, Description, Sequence, Type);
}

// Read and Values have the same type, so swapping them would compile and present the old state as
// the new one. Read must be what the window loaded, not a fresh copy, or changes made since then
// would go unnoticed.
bool CConfigOptionScope::SetInformationChanges(
    CTableConfigOptions& Table, const std::string& Id, const std::string& Name,
    const CTableConfigOptions::OptionInformation& Read,
    const CTableConfigOptions::OptionInformation& Values) const {
    switch (scope_) {
        case EConfigOptionScope::User:
            return Table.SetUserConfigOptionInformationChanges(Id, Name, Read, Values);
        case EConfigOptionScope::Group:
            return Table.SetUserGroupConfigOptionInformationChanges(Id, Name, Read, Values);
        case EConfigOptionScope::Global: break;
    }
    return Table.SetConfigOptionInformationChanges(Name, Read, Values);
}

// Rows builds its keys with this function, so code that looks up a row by option name should use
// it too. "Timeout" becomes "O#Timeout".
std::string CConfigOptionScope::RowKey(const std::string& Name) { return "O#" + Name; }

namespace {

// Empty and Null are caught before the conversion, so a missing database value appears as blank
// text and never reaches CStr.
std::string Text(const vb::Variant& value) {
    if (value.IsEmpty() || value.IsNull()) return "";
    return vb::CStr(value);
}

}  // namespace

// Count has to be the one GetList returned with this array, since it alone ends the loop. Hidden
// records are left out, so the result can be shorter than Count and its indexes do not match the
// array's row numbers.
std::vector<ConfigOptionRow> CConfigOptionScope::Rows(const vb::Variant& List, long Count) {
    std::vector<ConfigOptionRow> rows;
    // A list without records may come with no array at all, so this test has to come before
    // Array() is called.
    if (Count <= 0 || !List.IsArray()) return rows;
    const vb::VariantArray& array = List.Array();
    // Rows and columns are both counted from 1, and the column is the first index.
    for (long row = 1; row <= Count; ++row) {
        const vb::Variant& shown = array.At(6, row);
        // A missing flag counts as hidden. With the flags True, Null and False in three records,
        // only the first gives a row.
        if (shown.IsEmpty() || shown.IsNull() || !vb::CBool(shown)) continue;
        const std::string name = Text(array.At(1, row));
        // The order follows the members of ConfigOptionRow, where the description precedes the
        // value, so column 3 is read before column 2. All of these are strings, so a mix-up would
        // compile.
        rows.push_back({RowKey(name), name, Text(array.At(3, row)), Text(array.At(2, row))});
    }
    return rows;
}

}  // namespace tavo
