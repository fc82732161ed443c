#pragma once

#include <memory>
#include <string>

#include "vb/RuntimeError.h"

namespace tavo {
class ITextFileReader;
}

/// What the feed file classes share about their text files.
namespace tavo::MFeedFileText {

/// A reader open on `FileName`: the fast block reader (CTextFileReaderMapped), else the plain one.
/// nullptr when neither opens it; `Error` then holds the plain reader's text
/// ("" when the file does not exist).
std::unique_ptr<ITextFileReader> OpenReader(const std::string& FileName, std::string& Error);
/// The file's own text, then the reader's or writer's text, with
/// "; CSV Error: " between them when both are there.
std::string JoinErrors(const std::string& Own, const std::string& Inner);
/// "Err#" + number + ": " + description.
std::string ErrText(const vb::RuntimeError& Error);

}  // namespace tavo::MFeedFileText
