#pragma once

#include <string>
#include <vector>

namespace tavo::schemagen {

/// The portable column types of the schema.
enum class ColumnType { Char, VarChar, Integer, Float, Numeric, Timestamp };

struct Column {
    std::string name;
    ColumnType type = ColumnType::Integer;
    int length = 0;  ///< CHAR/VARCHAR width, NUMERIC precision
    int scale = 0;   ///< NUMERIC scale
    bool notNull = false;
    std::string defaultValue;  ///< a number, or "" for none
};

struct Index {
    std::string name;  ///< IX<n>_<table name without "TAVO">
    std::vector<std::string> columns;
};

/// One value of a table's initial row. `latestVersion` stands for the newest
/// upgrade step's version; otherwise `text` holds the value as written in the
/// description: a quoted text, a number or a date YYYY-MM-DD.
struct InitialValue {
    std::string column;
    std::string text;
    bool latestVersion = false;
};

struct Table {
    std::string name;
    std::string description;
    std::vector<Column> columns;
    std::vector<std::string> key;
    std::vector<Index> indexes;
    std::vector<InitialValue> initialRow;
    /// The load type of the bulk-copy format file made from the table's
    /// columns ("Detail": SSFormat_Detail.txt); "" for none.
    std::string formatFile;

    const Column* FindColumn(const std::string& column) const;
};

struct View {
    std::string name;
    std::string description;
    std::vector<std::string> columns;
    std::string select;
};

/// What an upgrade step does to one column of a table's definition.
enum class ColumnChange {
    Add,     ///< adds the column
    Retype,  ///< gives an existing column its definition's type, values kept
};

struct AddedColumn {
    std::string table;
    std::string column;
    ColumnChange change = ColumnChange::Add;
};

struct UpgradeStep {
    std::string version;  ///< "NNN.NNN"
    std::string description;
    std::vector<AddedColumn> addedColumns;
};

struct Schema {
    std::vector<Table> tables;
    std::vector<View> views;
    std::vector<UpgradeStep> upgrades;

    const Table* FindTable(const std::string& table) const;
    /// The newest upgrade step's version: the one that sorts last as text.
    std::string LatestVersion() const;
};

/// Reads a schema description (the format is told at the top of schema.def).
/// Throws std::runtime_error naming the line for anything it cannot accept:
/// unknown keywords or types, names that are not plain identifiers or longer
/// than 30 characters, duplicate names, keys and indexes on unknown columns,
/// key columns that may be NULL, values that do not fit their column, upgrade
/// versions not of the form NNN.NNN, or a schema without any upgrade step.
Schema ParseSchema(const std::string& text);

}  // namespace tavo::schemagen
