/*
 * Turns a numeric zip result code into one line of text for a message. A constant table pairs
 * codes with sentences; the lookup searches it and puts the code in front of what it finds, so the
 * number is still readable when no sentence matches. Nothing is stored between calls.
 */
#include "MXceedHelper.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tavo::MXceedHelper {
namespace {

// One row for a code, in ascending order for the reader only: the search is linear, so a new row
// may stand anywhere. If a code appeared twice, the first row would win. Gaps are allowed; 530 has
// no row, for instance, and is answered like any other code outside the table.
constexpr std::pair<int32_t, const char*> kTexts[] = {
    {0, "Success"},
    {1, "The method is executing its processing in the background."},
    {500, "The zip file is empty."},
    {501, "Cannot seek in the zip file."},
    {502, "Premature end-of-file encountered in the zip file."},
    {503, "The zip file could not be opened or found."},
    {504, "An error occurred when trying to create a temporary file."},
    {505, "An error occurred while reading data from the zip file."},
    {506, "An error occurred while writing to a temporary file."},
    {507, "An error occurred while writing to the zip file."},
    {508,
     "Cannot move the temporary zip file to the real zip file destination specified by the "
     "ZipFilename property."},
    {509, "No files ended up being processed."},
    {510,
     "The library was instructed to update a zip file that ended up being too big to fit in the "
     "current location. A zip file cannot be updated from a regular zip into a spanned or split "
     "zip file."},
    {511, "The system ran out of memory."},
    {512, "The value specified in the SplitSize property was too small."},
    {513, "Could not find the self-extractor binary specified in the SfxBinaryModule property."},
    {514,
     "An error occurred while reading data from the self-extractor binary specified in the "
     "SfxBinaryModule property."},
    {515,
     "The library was instructed to remove or add files to an existing spanned or split zip "
     "file. This type of operation is not supported."},
    {516, "The current instance of the library is already running another operation."},
    {517,
     "The library was instructed to abort the current operation during the occurrence of the "
     "InsertDisk event."},
    {518, "The abort property was set to True, and the current operation was successfully aborted."},
    {519, "The zip file specified in the ZipFilename property is invalid."},
    {520,
     "An invalid string was passed in the vaDataToCompress parameter of the ZippingMemoryFile "
     "event."},
    {521,
     "An invalid byte array was passed in the vaDataToCompress parameter of the "
     "ZippingMemoryFile event."},
    {522,
     "The array passed in the vaDataToCompress parameter of the ZippingMemoryFile event was not "
     "a 1-dimensional array."},
    {523,
     "The array passed in the vaDataToCompress parameter of the ZippingMemoryFile event was not "
     "a byte array."},
    {524,
     "The data in the string or array passed to the vaDataToCompress parameter of the "
     "ZippingMemoryFile event cannot be accessed by the library."},
    {525,
     "An invalid data type was received by the library for the vaDataToCompress parameter of "
     "the ZippingMemoryFile event."},
    {526, "There were warnings during the operation."},
    {527,
     "Some of the files to process were skipped (not processed) during the operation because of "
     "errors."},
    {528,
     "The library was instructed to abort the current operation during the occurrence of the "
     "DiskNotEmpty event."},
    {529, "The RemoveFiles method was called, but the UseTempFile property was set to False."},
    {531,
     "The SfxProgramGroupItems or the SfxExtensionsToAssociate property contains an invalid "
     "item."},
    {999, "An unexpected error occurred in the library."},
};

}  // namespace

// The code is put in the text on both paths. Code 503 gives "Error #503: The zip file could not be
// opened or found.", 530 gives "Error #530: Unknown error.", and 0 gives "Error #0: Success", so
// the prefix does not by itself mean a failure.
std::string ZipResultText(int32_t code) {
    // Iterators over a plain array are pointers, so a miss is the pointer one past the last row.
    const auto* hit = std::find_if(std::begin(kTexts), std::end(kTexts),
                                   [code](const auto& row) { return row.first == code; });
    // The end pointer must be tested before it is read, as no row stands there. Both choices are
    // string literals, which stay valid for the whole program.
    const char* text = hit == std::end(kTexts) ? "Unknown error." : hit->second;
    return "Error #" + std::to_string(code) + ": " + text;
}

}  // namespace tavo::MXceedHelper
