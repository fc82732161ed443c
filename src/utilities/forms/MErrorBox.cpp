/*
 * Turns an exception into a critical message box, with a dynamic cast separating run-time errors,
 * which bring a number and description, from others.
 */
#include "utilities/forms/MErrorBox.h"

#include <string>

#include "host/Host.h"
#include "vb/RuntimeError.h"

namespace tavo::MErrorBox {

void ShowRunTimeError(const std::exception& error) {
    const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&error);
    host::MsgBox("Error#" + std::to_string(runtime != nullptr ? runtime->Number : 0) + ": " +
                     (runtime != nullptr ? runtime->Description : std::string(error.what())),
                 host::vbCritical);
}

}  // namespace tavo::MErrorBox
