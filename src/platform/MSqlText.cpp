/*
 * Wraps a text as a quoted SQL literal and refuses one that holds a NUL; the upper-casing form
 * builds on it, so the same refusal applies there.
 */
#include "platform/MSqlText.h"

#include "platform/MAdoHelper.h"
#include "vb/RuntimeError.h"

namespace tavo::MSqlText {

std::string Literal(const std::string& Text) {
    if (Text.find('\0') != std::string::npos)
        throw vb::RuntimeError(vb::ErrInvalidProcedureCall,
                               "A text holds a NUL character, which cannot be stored.");
    return "'" + MAdoHelper::QuoteSqlString(Text) + "'";
}

std::string UpperLiteral(const std::string& Text) {
    return "UPPER(" + Literal(Text) + ")";
}

}  // namespace tavo::MSqlText
