#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "SchemaModel.h"

namespace tavo::schemagen {

/// The definition files of a schema, file name -> content: "TAVOTbl_" + table
/// + ".xml" per table, view name + ".xml" per view, "TAVOUpg_" + version +
/// ".xml" per upgrade step. Each file is one TAVODbObject with its create and
/// drop statement lists (an upgrade step: create lists only) for every
/// product; lines end in a line feed and the text is plain ASCII.
std::map<std::string, std::string> GenerateDefinitionFiles(const Schema& schema);

/// Whether a file name is one this generator makes (TAVOTbl_*.xml,
/// TAVOUpg_*.xml, vw*.xml): such a file in the output folder that the schema
/// does not produce is stale.
bool IsGeneratedFileName(const std::string& fileName);

/// The bulk-copy format files of the tables that name one, file name ->
/// content: "SSFormat_" + type + ".txt", in the character format of the
/// bulk copy (version line "10.0", the field count, then one field per column
/// in table order, each ending in a tab and the last in CR LF; lines end in
/// CR LF).
std::map<std::string, std::string> GenerateFormatFiles(const Schema& schema);

/// Whether a file name is one of a format file (SSFormat_*.txt).
bool IsGeneratedFormatFileName(const std::string& fileName);

/// Compares the files the schema produces with those in `folder`, byte for
/// byte. Returns one line per difference (missing, different or stale file,
/// a file being stale when `isGenerated` accepts its name); empty when the
/// folder is up to date.
std::vector<std::string> CompareWithFolder(
    const std::map<std::string, std::string>& files, const std::filesystem::path& folder,
    bool (*isGenerated)(const std::string&) = IsGeneratedFileName);

}  // namespace tavo::schemagen
