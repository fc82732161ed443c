#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/CTableStore.h"

namespace tavo {

class CInpSrcCategoryTree;

/// The input-source category tree in `TAVOInpSrcCategory` (`CategoryUID`,
/// `Name`, `ParentUID`; 0 is the root, which has no row), with the category
/// file that holds one path ("\A\B") per category. The configured object
/// prefix goes in front of the table names once a configuration object is set.
///
/// `AddCategory`, `RemoveCategory`, `RemoveAllCategories` and `RenameCategory`
/// need the connection and the configuration object, the other members the
/// connection only ("The ADO Connection reference has not been set.", "The
/// Config Settings reference has not been set."). A run-time error gives the
/// library's "Err#" text; a write that leaves a provider error without
/// raising one gives False with no text.
class CTableInpSrcCategory : public CTableStore {
  public:
    /// How often AddCategory tries again when its new id was taken meanwhile.
    static constexpr int kAddAttempts = 20;

    CTableInpSrcCategory();
    CTableInpSrcCategory(const CTableInpSrcCategory&) = delete;
    CTableInpSrcCategory& operator=(const CTableInpSrcCategory&) = delete;

    void SetConfigSettingsRef(CConfigSettings* Settings);

    /// Resolves `PathValue` below `ParentId`: a leading "\" is skipped, each
    /// name runs to the next "\" (so "\\" counts as one), and each is looked up
    /// with GetCategoryId. When every name is found `CategoryId` gets the last
    /// one's id; otherwise it is left as it was. Always returns 0.
    long TreeGetCategoryIdFromPath(int32_t ParentId, const std::string& PathValue,
                                   int32_t& CategoryId);
    /// Adds `CategoryName` (as typed) under `ParentId`. A sibling of that name
    /// in any case refuses it with "Category name already exists." and its id
    /// in `NewUID`. The new id is one more than the largest category id found
    /// in the category and the membership tables and than every id handed
    /// out or removed before (the configuration's category counter), so an id
    /// is never handed out again, not even after its category was removed; it
    /// is taken inside one transaction and tried again (up to kAddAttempts
    /// times) when another writer took it meanwhile. Above 2147483647 it
    /// fails with the overflow error's text; a name over 255
    /// characters with "The category name is longer than 255 characters.".
    /// Under a parent other than the root that has no row: "Category <id> no
    /// longer exists." and nothing added.
    bool AddCategory(int32_t ParentId, const std::string& CategoryName, int32_t& NewUID);
    bool AddCategory(int32_t ParentId, const std::string& CategoryName);
    /// Reads a category file: blank lines and lines beginning "#" are passed
    /// over, every other line, as read, is a path whose missing categories
    /// are created below the root. Single categories that fail do not fail
    /// the load; `LastErrorMessage` then holds the last one's text.
    bool BatchLoadFromFile(const std::string& FileName);
    /// Writes the three header lines and the path of every category, depth
    /// first, siblings by name. The file is written complete or not at all; a
    /// path Windows-1252 cannot hold fails with "Category '<path>' contains
    /// characters that cannot be written to the file.".
    bool BatchUnloadToFile(const std::string& FileName);
    /// Removes a category without sub-categories ("Category contains
    /// sub-categories which must be removed first" otherwise); its
    /// memberships stay, and its id never comes again (nor those that
    /// `RemoveAllCategories` removes).
    bool RemoveCategory(int32_t ParentId, int32_t CategoryId);
    bool RemoveAllCategories();
    /// Gives the category a new name, as typed (no sibling test). "Category
    /// <id> no longer exists." when no category of that parent has the id.
    bool RenameCategory(int32_t ParentId, int32_t CategoryId, const std::string& CategoryName);
    /// The children of `ParentId` by name: rows of {CategoryUID, Name}.
    bool GetCategoryList(int32_t ParentId, std::vector<std::vector<std::string>>& ListRet,
                         long& ListRetCnt);
    /// Reads the whole tree into `Tree` in one query, with the memberships in
    /// a second one when `WithMembers`; False with the library's text.
    bool GetCategoryTree(CInpSrcCategoryTree& Tree, bool WithMembers);
    /// The id of the first child of `ParentId` named `CategoryName` (the
    /// database's comparison); -1 when there is none or on failure.
    long GetCategoryId(int32_t ParentId, const std::string& CategoryName);
    /// The id of the category a path from the root names; -1 when it names none.
    long GetCategoryIdFromPath(const std::string& CategoryPath);

  private:
    /// Creates the categories of `Path` below `ParentId` that do not exist.
    void AddCategoryPath(int32_t ParentId, const std::string& Path);
    /// A new category id: one more than the largest of both tables and than
    /// every id handed out or removed before; False with the text.
    bool NextCategoryId(int32_t& id);
    /// Keeps the ids of the categories `where` picks (all for ""), about to
    /// be removed, from coming again; False with the text.
    bool KeepCategoriesTaken(const std::string& where);
    bool CategoryIdTaken(int32_t id);
    /// "Category <id> no longer exists.".
    static std::string Gone(int32_t CategoryId);

    std::string tables_[2];  // the category table, then the membership table
};

}  // namespace tavo
