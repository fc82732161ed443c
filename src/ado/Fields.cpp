/*
 * Looks up a recordset's fields by position or name and keeps each Field's index equal to its
 * column position. Append also extends the owner's `infos`, while Reset rebuilds the fields alone.
 */
#include "Fields.h"

#include "ComError.h"
#include "ConnectionString.h"
#include "RecordsetData.h"

namespace tavo::ado {

namespace {
[[noreturn]] void NotFound() {
    throw ComError::ItemNotFound("ADODB.Fields");
}
}  // namespace

Field& Fields::Item(long index) {
    // Tested before the cast, since a negative index would turn into a huge unsigned one.
    if (index < 0 || index >= Count()) NotFound();
    return items_[static_cast<std::size_t>(index)];
}

const Field& Fields::Item(long index) const {
    if (index < 0 || index >= Count()) NotFound();
    return items_[static_cast<std::size_t>(index)];
}

Field& Fields::Item(const std::string& name) {
    long i = IndexOf(name);
    if (i < 0) NotFound();
    return items_[static_cast<std::size_t>(i)];
}

const Field& Fields::Item(const std::string& name) const {
    long i = IndexOf(name);
    if (i < 0) NotFound();
    return items_[static_cast<std::size_t>(i)];
}

// Scans from the front: with columns Id, Name and ID, "id" gives 0, and the third is reachable
// only by index.
long Fields::IndexOf(const std::string& name) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (EqualsNoCase(items_[i].Name(), name)) return static_cast<long>(i);
    }
    return -1;
}

void Fields::Append(const std::string& name, DataTypeEnum type, long definedSize, uint8_t precision,
                    uint8_t numericScale) {
    if (owner_->open) {
        throw ComError::ObjectOpen("ADODB.Fields");
    }
    FieldInfo info{name, type, definedSize, precision, numericScale, true};
    owner_->infos.push_back(info);
    // The size before the push is the new field's index. The Field is built here because its
    // owner-taking constructor is private to this friend class.
    items_.push_back(Field(info, owner_, items_.size()));
}

void Fields::Reset(const std::vector<FieldInfo>& infos) {
    // Destroys the old fields, so references obtained from Item end here; Append leaves them
    // valid.
    items_.clear();
    for (std::size_t i = 0; i < infos.size(); ++i) items_.push_back(Field(infos[i], owner_, i));
}

}  // namespace tavo::ado
