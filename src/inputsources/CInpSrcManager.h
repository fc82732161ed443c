#pragma once

#include <string>
#include <vector>

namespace tavo {

/// The register of input sources of one machine: the subkeys "{" + id + "}" of
/// `SOFTWARE\TAVO\Input Sources` in its machine hive, each with the string
/// values `Description`, `Path`, `Type` and `AdminObject`. Ids at every member
/// are given and returned without braces.
///
/// The registry store reaches this machine only: a `TargetMachine` naming
/// another machine lists nothing (True, count 0) with the registry wrapper's
/// "...Remote registry access is not supported." in `LastErrorMessage`, and
/// registering or removing fails with that text. A name of this host (any
/// case, with or without "\\") is this machine.
///
/// `LastErrorMessage` is set on failure; `GetInputSourceList` leaves the text
/// of its last row read (see there).
class CInpSrcManager {
  public:
    /// The key that holds one subkey per input source.
    static constexpr const char* InputSourcesKey = "SOFTWARE\\TAVO\\Input Sources";
    /// Columns of a row of GetInputSourceList.
    enum Column { ColId = 0, ColDescription, ColPath, ColType, ColAdminObject, ColumnCount };
    /// Fields of GetInputSourceInfo.
    enum Info { InfoDescription = 0, InfoPath, InfoType, InfoAdminObject, InfoCount };

    const std::string& LastErrorMessage() const { return lastErrorMessage_; }
    /// "" is this machine; any other text a machine's name, with or without "\\".
    const std::string& TargetMachine() const { return targetMachine_; }
    void TargetMachine(const std::string& Machine) { targetMachine_ = Machine; }

    /// Registers the input source defined in the section "Input Source" of
    /// the definition file `FileName` (keys `Id`, `Description`, `Path`,
    /// `Type`, `AdminObject`; at most 255 characters of each count): the
    /// four values are written together or not at all. False with
    /// "Registration file was not specified", "Could not find registration
    /// file '<path>'", "Could not find input source id in registration file
    /// '<path>'", or "Unable to register input source id '<id>': <reason>".
    bool LoadInputSource(const std::string& FileName);
    /// Removes the input source's subkey. False with "The input source id was
    /// not given." for a blank id, "Input source id '<id>' is not
    /// registered." when there is no such subkey, or the reason the store gives.
    bool DeleteInputSource(const std::string& Id);
    /// Every registered input source, in the order of the subkeys' names:
    /// rows of ColumnCount texts (id without braces, description, path, type,
    /// admin object). A subkey without any value gives a row of empty texts
    /// and leaves "No information for input source id '<id>'" in
    /// `LastErrorMessage`. True also when the key is missing (count 0).
    bool GetInputSourceList(std::vector<std::vector<std::string>>& ListRet, long& ListCntRet);
    /// The four values (InfoCount texts) of one input source; False with "No
    /// information for input source id '<id>'" when its subkey holds no value.
    bool GetInputSourceInfo(const std::string& Id, std::vector<std::string>& InfoRet);

    /// "{" in front unless `Id` begins with it, "}" behind unless it ends with it.
    static std::string AddBraces(const std::string& Id);
    /// A leading "{" and a trailing "}" each removed when present.
    static std::string StripBraces(const std::string& Id);

  private:
    bool ReadInputSourceKey(const std::string& Id, std::vector<std::string>& Values);
    bool WriteInputSourceKey(const std::string& Id, const std::vector<std::string>& Values);
    /// False with the registry wrapper's text when `TargetMachine` is another machine.
    bool Reachable();
    /// Empties `LastErrorMessage`; False with its text for a blank id or
    /// another machine.
    bool CanChange(const std::string& Id);

    std::string targetMachine_;
    std::string lastErrorMessage_;
};

}  // namespace tavo
