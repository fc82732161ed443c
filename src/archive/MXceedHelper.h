#pragma once

#include <cstdint>
#include <string>

namespace tavo::MXceedHelper {

/// "Error #" + the code in decimal + ": " + the text of the zip component's
/// result code; a code the table does not hold gives "Unknown error." as its
/// text.
std::string ZipResultText(int32_t code);

}  // namespace tavo::MXceedHelper
