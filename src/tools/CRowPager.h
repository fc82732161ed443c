#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {
namespace vb {
class Variant;
}
namespace ado {
class Connection;
class Recordset;
}  // namespace ado

/// The rows of one statement, read forward in blocks (through a streaming
/// recordset, or page after page, one page a block), with random access by
/// row number for a grid. At most a fixed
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

    /// What a pager reads: `statement` through a streaming recordset, or,
    /// when `page` is set, pages of rows: `open` runs once first (when not
    /// empty), then each page is the result of the statement `page` gives for
    /// the key of the last row read (none before the first page) and the
    /// block size; a page of fewer rows than a block is the last. `close`
    /// runs when the rows end or the pager closes, once `open` has run.
    struct Reading {
        std::string statement;
        std::string open;
        std::function<std::string(std::optional<std::int64_t> lastKey, std::size_t rows)> page;
        /// The first column of every page is the row's key (a whole number,
        /// or its text), rising from row to row; it is not shown.
        bool keyed = false;
        /// With `keyed`: the name the key goes by. When the first page fails,
        /// or one of the shown columns has that name (so the key would be
        /// that column, not the row's own), `statement` is read instead.
        std::string keyName;
        std::string close;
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
    /// Opens on `reading` (see Reading) and reads the first block; false with
    /// LastError when a statement fails or gives no rows set.
    bool Open(const std::shared_ptr<ado::Connection>& connection, Reading reading);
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

    bool OpenReading(const std::shared_ptr<ado::Connection>& connection, Reading reading);
    /// Runs the next page's statement into recordset_; false when it failed.
    bool OpenPage();
    /// Takes the names of the shown fields from recordset_.
    void TakeFieldNames();
    /// Runs the close statement of the reading once, when its open ran.
    void RunClose();
    bool ReadNextBlock();
    /// Takes the key of the row being read; false (failing) when it is not a
    /// whole number above the last one.
    bool TakeKey(const vb::Variant& value);
    Block* BlockAt(std::size_t index);
    void Keep(std::size_t index, std::unique_ptr<Block> block);
    bool Spill(std::size_t index, const Block& block);
    std::unique_ptr<Block> LoadSpilled(std::size_t index);
    bool OpenSpillFile();
    void Fail(const std::string& reason);

    Options options_;
    std::shared_ptr<ado::Connection> connection_;
    std::unique_ptr<ado::Recordset> recordset_;
    Reading reading_;
    bool opened_ = false;  // the reading's open statement ran and close has not
    std::optional<std::int64_t> lastKey_;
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
