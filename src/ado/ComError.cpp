/*
 * Builds the layer's errors, either from the records a failed provider call left behind or with
 * ADO's fixed number and text for a misuse.
 */
#include "ComError.h"

#include "Errors.h"

namespace tavo::ado {

ComError ComError::FromErrors(const Errors& errors, const std::string& fallbackText) {
    for (const Error& e : errors) {
        // Records numbered 0 are passed over: with the numbers 0 and -2147217865, the second
        // record becomes the error. Records after it are not looked at and stay only in the
        // collection.
        if (e.Number() != 0) return ComError(e.Number(), e.Description(), e.Source());
    }
    return ComError(DB_E_ERRORSINCOMMAND, fallbackText);
}

ComError ComError::ItemNotFound(const std::string& source) {
    return ComError(
        adErrItemNotFound,
        "Item cannot be found in the collection corresponding to the requested name or ordinal.",
        source);
}

ComError ComError::ObjectClosed(const std::string& source) {
    return ComError(adErrObjectClosed, "Operation is not allowed when the object is closed.",
                    source);
}

ComError ComError::ObjectOpen(const std::string& source) {
    return ComError(adErrObjectOpen, "Operation is not allowed when the object is open.", source);
}

ComError ComError::NoCurrentRecord(const std::string& source) {
    return ComError(
        adErrNoCurrentRecord,
        "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
        "requires a current record.",
        source);
}

}  // namespace tavo::ado
