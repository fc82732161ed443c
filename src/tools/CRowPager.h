#pragma once

#include <cstddef>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <cstdint>
#include <vector>

namespace tavo {
namespace ado {
class Connection;
class Recordset;
}  // namespace ado

/// The rows of one statement, read forward through a streaming recordset in
/// blocks, with random access by row number for a grid. At most a fixed
/// number of blocks stay in memory; a block pushed out is written to a
/// temporary file of its own (mode 0600, unlinked as soon as it is made, so
/// nothing of it stays behind on any exit), and reading an earlier row reads
/// that file, never the database again. Reading a row further on reads
/// forward to its block. Values read as the text the grid shows; Null is
/// kept apart from "".
///
/// A failure while reading ends the pager: the recordset and the spill file
/// are closed, LastError says why, and every row reads as absent.
class CRowPager {
  public:
    struct Options {
        std::size_t blockRows = 4096;
        std::size_t blocksInMemory = 8;
        /// Where the spill file is made; the system's temporary folder when empty.
        std::filesystem::path spillFolder;
    };

    /// How one value reads.
    struct Cell {
        std::string_view text;
        bool null = true;
    };

    CRowPager();
    explicit CRowPager(Options options);
    ~CRowPager();
    CRowPager(const CRowPager&) = delete;
    CRowPager& operator=(const CRowPager&) = delete;

    /// Runs `statement` on `connection` (kept until Close) and reads the first
    /// block. False with LastError when the statement fails or gives no rows
    /// set.
    bool Open(const std::shared_ptr<ado::Connection>& connection, const std::string& statement);
    /// Closes the recordset and the spill file and drops every block. Closing a
    /// closed pager does nothing.
    void Close();
    bool IsOpen() const { return open_; }

    /// The names of the fields, in order.
    const std::vector<std::string>& FieldNames() const { return fieldNames_; }
    /// Rows read from the database so far.
    long RowsRead() const { return rowsRead_; }
    /// True once the last row has been read (or reading failed).
    bool AtEnd() const { return atEnd_; }
    /// The reason of the last failure; "" when none.
    const std::string& LastError() const { return lastError_; }

    /// Makes `row` (0-based) readable, reading forward when it lies ahead.
    /// False when the rows end before it or reading failed.
    bool Reach(long row);
    /// The value of (`row`, `column`), reaching the row first; a row or column
    /// that does not exist reads as Null. The text lasts until the next call.
    Cell Value(long row, std::size_t column);
    /// Reads forward to the end of the rows; false when reading failed.
    bool ReadToEnd();

    /// Blocks read from the database, and blocks read back from the spill file.
    std::size_t BlocksFromDatabase() const { return blocksFromDatabase_; }
    std::size_t BlocksFromSpill() const { return blocksFromSpill_; }
    /// Blocks held in memory now.
    std::size_t BlocksInMemory() const { return blocks_.size(); }

  private:
    /// How a value of a block is kept: as its text, or (numbers and dates,
    /// whose text is made only when a value is shown) as the 8 bytes of its
    /// double or date serial.
    enum Kind : std::uint8_t { KindText, KindDouble, KindDate };
    /// The values of one block: their bytes one after the other, an end
    /// offset per value (the top bit marks Null) and a kind per value.
    struct Block {
        std::vector<std::uint32_t> ends;
        std::vector<std::uint8_t> kinds;
        std::string bytes;
    };
    struct Spilled {
        std::uint64_t offset = 0;
        std::uint64_t values = 0;
        std::uint64_t bytes = 0;
    };

    bool ReadNextBlock();
    Block* BlockAt(std::size_t index);
    void Keep(std::size_t index, std::unique_ptr<Block> block);
    bool Spill(std::size_t index, const Block& block);
    std::unique_ptr<Block> LoadSpilled(std::size_t index);
    bool OpenSpillFile();
    void Fail(const std::string& reason);

    Options options_;
    std::shared_ptr<ado::Connection> connection_;
    std::unique_ptr<ado::Recordset> recordset_;
    std::vector<std::string> fieldNames_;
    std::map<std::size_t, std::unique_ptr<Block>> blocks_;
    std::list<std::size_t> recent_;  // block indexes in memory, most recent first
    std::map<std::size_t, Spilled> spilled_;
    int spillFd_ = -1;
    std::uint64_t spillEnd_ = 0;
    long rowsRead_ = 0;
    std::size_t blocksFromDatabase_ = 0;
    std::size_t blocksFromSpill_ = 0;
    bool open_ = false;
    bool atEnd_ = true;
    std::string lastError_;
    std::string shown_;  // the text of the last number or date read
    std::size_t lastBlockBytes_ = 0;
};

}  // namespace tavo
