#pragma once

#include <cstdint>
#include <string>

#include "ado/Recordset.h"
#include "platform/MAdoHelper.h"
#include "vb/Strings.h"

/// Reading the report tables' rows, shared by the catalogue and the
/// distribution store.
namespace tavo::MReportRows {

inline std::string Number(int32_t value) {
    return std::to_string(value);
}

/// A field's value as text, as stored.
inline std::string Untrimmed(ado::Recordset& rs, const char* name) {
    return vb::CStr(MAdoHelper::GetFieldValue(rs.Fields(name)));
}

/// A field's value as text without its leading and trailing blanks.
inline std::string Trimmed(ado::Recordset& rs, const char* name) {
    return vb::Trim(Untrimmed(rs, name));
}

inline bool IsBlank(const std::string& text) {
    return vb::Trim(text).empty();
}

}  // namespace tavo::MReportRows
