#pragma once

#include <string>
#include <vector>

namespace tavo {

class CConfigSettings;
class CDefinitionLock;

/// The process definitions as folders of `CConfigSettings::ProcessDefinitionPath`
/// (or of the folder a window shows, `DefinitionPath`): listed, created,
/// removed with all they hold, and renamed. Every call goes to the file
/// system; nothing is kept. Members return False and leave the reason in
/// `LastErrorMessage`. Every member refuses a definitions folder that is the
/// root of the file system (`MProcessDefinition::FolderRefusal`) and touches
/// nothing there, and refuses to work while the settings hold the default
/// folder only because they could not be read (after one more try to read
/// them).
class CProcessDefList {
  public:
    /// The configuration object that gives the definitions folder (lent).
    void ConfigSettingsRef(CConfigSettings* settings) { settings_ = settings; }
    /// The folder to work in, as the caller shows it, in place of the
    /// settings' folder ("": the settings' folder).
    void DefinitionPath(const std::string& path) { path_ = path; }
    /// The folder the members work in: the one given, else the settings'
    /// folder; "" while no settings are set, or they hold the default folder
    /// only because they could not be read.
    std::string DefinitionPath() const;
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

    /// Creates an empty definition folder; "Definition already exists." when
    /// one of that name is there.
    bool AddDefinition(const std::string& DefName);
    /// The names of the sub-folders (dot folders too; files are skipped), in
    /// the order the file system gives them. A missing definitions folder
    /// gives True and no names.
    bool GetDefinitionList(std::vector<std::string>& DefList, long& DefListCnt);
    /// Deletes a definition folder with everything in it, without a question;
    /// a definition that is a symbolic link loses the link only. A definition
    /// that a run holds (`CDefinitionLock`) is refused with "The process
    /// definition '<name>' is already being processed." and kept whole.
    bool RemoveDefinition(const std::string& DefName);
    /// Renames a definition folder; refused with "Definition already exists."
    /// when the new name is taken, and as `RemoveDefinition` while a run
    /// holds the definition. A change of letter case only is a rename like
    /// any other, refused with the reason where the file system takes both
    /// names for one.
    bool RenameDefinition(const std::string& OldDefName, const std::string& NewDefName);

  private:
    bool Fail(const std::string& text);
    /// The configuration object is set and its definitions folder may hold
    /// definitions.
    bool CheckSettings();
    bool CheckName(const std::string& name);
    /// Takes the lock of the definition `name` into `lock`; False with the
    /// busy text when a run holds it. A folder that cannot be locked at all
    /// is no run's: the operation itself then says what is wrong.
    bool LockFolder(const std::string& name, CDefinitionLock& lock);
    std::string FolderOf(const std::string& name) const;

    CConfigSettings* settings_ = nullptr;
    std::string path_;
    std::string lastErrorMessage_;
};

}  // namespace tavo
