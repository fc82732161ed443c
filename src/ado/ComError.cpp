#include "ComError.h"

#include "Errors.h"

namespace tavo::ado {

ComError ComError::FromErrors(const Errors& errors, const std::string& fallbackText) {
    for (const Error& e : errors) {
        if (e.Number() != 0) return ComError(e.Number(), e.Description(), e.Source());
    }
    return ComError(DB_E_ERRORSINCOMMAND, fallbackText);
}

}  // namespace tavo::ado
