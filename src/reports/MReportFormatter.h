#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "reports/IReportFormatter.h"

/// Creation of the reporting component by its ProgID.
namespace tavo::MReportFormatter {

inline constexpr const char* ProgID = "TAVOReporting.ReportFormatter";

/// The host of the report server's default web-service address and of the
/// setting key of the reporting web site's configuration file (the report
/// server of the local machine).
inline constexpr const char* DefaultReportServerHost = "localhost";

/// A new reporting component: the program registered for `ProgID` in the
/// classes hive (`CReportFormatterProgram`), else the built-in one
/// (`CReportFormatterLocal`), also when the registration names a built-in
/// class. Raises vb::RuntimeError 429 with the reason when a registered
/// program cannot start.
std::unique_ptr<IReportFormatter> Create();

/// What makes new components for one operation that creates several: the
/// registration is looked up once, now, and each call of the result starts
/// a new component of it (raising as `Create`).
std::function<std::unique_ptr<IReportFormatter>()> Creator();

/// The product's server folder: the parent of the current folder (the
/// current folder itself at the root).
std::filesystem::path ServerFolder();

/// `folder` / each of `names` in turn, every name matched without regard to
/// case among the entries of its folder (the web site's files come from
/// Windows); empty when one is missing.
std::filesystem::path FindCaseless(const std::filesystem::path& folder,
                                   std::initializer_list<std::string> names);

/// A stored folder setting as a folder here: "\" turned into "/", ending in
/// "/" (an empty setting stays empty).
std::string FolderOf(std::string folder);

/// True when `name` names an entry directly inside a folder: not empty, not
/// "." or "..", without "/", "\" or NUL.
bool StaysInItsFolder(const std::string& name);

}  // namespace tavo::MReportFormatter
