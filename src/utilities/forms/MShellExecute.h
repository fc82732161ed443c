#pragma once

#include <string>

/// Opens a document in the program the desktop associates with it, through the
/// host's shell seam (host::ShellService), and turns failures into texts.
namespace tavo::MShellExecute {

/// ShellExecuteDocument("open", fileName): "" on success, else the failure text.
std::string ShellOpen(const std::string& fileName);

/// Opens `file` with the verb `operation` ("open" in any case, or "" for the
/// default verb). Only an existing local file or an http/https URL is opened;
/// a missing file gives "File not found", anything else a text saying what
/// can be opened. Returns "" on success, else the failure text.
std::string ShellExecuteDocument(const std::string& operation, const std::string& file);

/// Text of a shell result: the known failure texts for 2 to 32, a general text
/// for any other result of 32 or less, "" for a success (above 32).
std::string ShellExecuteErrorText(long code);

/// True for "http://..." and "https://..." (scheme in any case) with a host part.
bool IsWebAddress(const std::string& target);

}  // namespace tavo::MShellExecute
