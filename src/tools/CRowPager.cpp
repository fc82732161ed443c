/*
 * Gives random access by row and column over rows that are only read forward. Value calls Reach,
 * which pulls blocks from the database through ReadNextBlock, and then BlockAt, which finds the
 * block in memory or loads it from the spill file; Keep holds the memory limit and spills what
 * falls out. A row's block is row / blockRows, so a block must be full unless it is the last.
 * Failures go through Fail, which closes the pager, so a caller must not touch blocks, recordset
 * or connection afterwards.
 */
#include "CRowPager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <type_traits>

#include "ado/ComError.h"
#include "ado/Connection.h"
#include "ado/ConnectionString.h"
#include "ado/Recordset.h"
#include "platform/MAdoHelper.h"
#include "vb/Variant.h"

namespace tavo {

namespace {
constexpr std::uint32_t kNullBit = 0x80000000u;

/// Appends how a value that is not Null is kept to `out`; returns its kind.
std::uint8_t Append(const vb::Variant& value, std::string& out) {
    // A 64-bit integer takes at most 20 characters with its sign, so to_chars has room enough.
    char digits[24];
    const auto number = [&](auto n) {
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        out.append(digits, static_cast<std::size_t>(end - digits));
        return std::uint8_t{0};
    };
    // The kinds 0, 1 and 2 returned in this function must match KindText, KindDouble and KindDate,
    // by which Value decides how to read the bytes back.
    const auto raw = [&](double serial, std::uint8_t kind) {
        out.append(reinterpret_cast<const char*>(&serial), sizeof serial);
        return kind;
    };
    return std::visit(
        [&](const auto& v) -> std::uint8_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                out += v;
                return 0;
            } else if constexpr (std::is_same_v<T, std::int16_t> ||
                                 std::is_same_v<T, std::int32_t> ||
                                 std::is_same_v<T, std::int64_t> ||
                                 std::is_same_v<T, std::uint8_t>) {
                return number(v);
            } else if constexpr (std::is_same_v<T, double>) {
                return raw(v, 1);
            } else if constexpr (std::is_same_v<T, vb::Date>) {
                return raw(v.serial, 2);
            } else {
                // A value that CStr cannot turn into text gets a placeholder, so that it does not
                // end the whole reading.
                try {
                    out += vb::CStr(value);
                } catch (const std::exception&) {
                    out += "(binary)";
                }
                return 0;
            }
        },
        value.Raw());
}

/// Runs pread or pwrite (`io`) until `size` bytes at `offset` are done.
template <class Buffer, class Io>
bool Transfer(Io io, int fd, Buffer* data, std::size_t size, std::uint64_t offset) {
    auto* p =
        reinterpret_cast<std::conditional_t<std::is_const_v<Buffer>, const char, char>*>(data);
    while (size > 0) {
        const ssize_t n = io(fd, p, size, static_cast<off_t>(offset));
        // A call interrupted by a signal is tried again. A count of 0, as at an early end of the
        // file, is a failure, or the loop would never finish.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // One call may move fewer bytes than asked: 60 done of 100 leaves 40 to do at offset + 60.
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t size, std::uint64_t offset) {
    return Transfer(::pwrite, fd, data, size, offset);
}

bool ReadAll(int fd, void* data, std::size_t size, std::uint64_t offset) {
    return Transfer(::pread, fd, data, size, offset);
}
}  // namespace

CRowPager::CRowPager() : CRowPager(Options{}) {}

CRowPager::CRowPager(Options options) : options_(std::move(options)) {
    // Value divides by blockRows, and with a limit of 0 Keep would drop the very block it was
    // given, so both are at least 1.
    if (options_.blockRows == 0) options_.blockRows = 1;
    if (options_.blocksInMemory == 0) options_.blocksInMemory = 1;
}

CRowPager::~CRowPager() {
    Close();
}

bool CRowPager::Open(const std::shared_ptr<ado::Connection>& connection,
                     const std::string& statement) {
    Reading reading;
    reading.statement = statement;
    return Open(connection, std::move(reading));
}

bool CRowPager::Open(const std::shared_ptr<ado::Connection>& connection, Reading reading) {
    if (!reading.keyed || !reading.page) return OpenReading(connection, std::move(reading));
    // Copied first, because the reading is moved away before the name check and the fallback need
    // them.
    const std::string statement = reading.statement;
    const std::string keyName = reading.keyName;
    if (OpenReading(connection, std::move(reading))) {
        const auto named = [&](const std::string& name) {
            return ado::EqualsNoCase(name, keyName);
        };
        if (keyName.empty() || std::none_of(fieldNames_.begin(), fieldNames_.end(), named))
            return true;
    }
    // No key of the rows' own: the statement read as a stream.
    Reading plain;
    // OpenReading begins by closing the first attempt, which also runs its close statement, and
    // clears its error, so LastError then tells of this second attempt.
    plain.statement = statement;
    return OpenReading(connection, std::move(plain));
}

bool CRowPager::OpenReading(const std::shared_ptr<ado::Connection>& connection, Reading reading) {
    Close();
    // Close keeps lastError_ so that a reason outlives the closing; a new reading has to clear it
    // here.
    lastError_.clear();
    connection_ = connection;
    reading_ = std::move(reading);
    try {
        if (reading_.page) {
            if (!reading_.open.empty()) {
                connection_->Execute(reading_.open, nullptr, ado::adExecuteNoRecords);
                // Set only after the statement has succeeded, so RunClose does not close what was
                // never opened.
                opened_ = true;
            }
            if (!OpenPage()) return false;
        } else {
            recordset_ = std::make_unique<ado::Recordset>();
            recordset_->Open(reading_.statement, connection_, ado::FetchMode::Streaming,
                             options_.blockRows);
        }
    } catch (const ado::ComError& e) {
        // The message is built from the connection's errors before Fail runs, because Fail lets go
        // of connection_.
        Fail(MAdoHelper::BuildErrorMessage(&e, &connection_->Errors()));
        return false;
    }
    if (recordset_->State() != ado::adStateOpen) {
        Fail("Unable to open recordset.");
        return false;
    }
    TakeFieldNames();
    open_ = true;
    atEnd_ = false;
    // The result is not used, since it is also false when there are no rows. That leaves the pager
    // open with its field names; only a failure clears open_.
    ReadNextBlock();
    return open_;
}

bool CRowPager::OpenPage() {
    // One recordset serves every page: opened again, it keeps the room of its
    // rows, so a page costs no fresh memory of that size.
    if (!recordset_) recordset_ = std::make_unique<ado::Recordset>();
    recordset_->Open(reading_.page(lastKey_, options_.blockRows), connection_,
                     ado::FetchMode::Streaming, options_.blockRows);
    if (recordset_->State() == ado::adStateOpen) return true;
    Fail("Unable to open recordset.");
    return false;
}

void CRowPager::TakeFieldNames() {
    fieldNames_.clear();
    // Field 0 of a keyed reading is the key, so shown column 0 is field 1. ReadNextBlock applies
    // the same shift with `first`.
    for (long f = reading_.keyed ? 1 : 0; f < recordset_->Fields().Count(); ++f)
        fieldNames_.push_back(recordset_->Fields(f).Name());
}

void CRowPager::RunClose() {
    if (!opened_) return;
    // Cleared before the statement runs, so a close that fails at the end of the rows is not tried
    // again by Close.
    opened_ = false;
    if (reading_.close.empty() || !connection_) return;
    try {
        connection_->Execute(reading_.close, nullptr, ado::adExecuteNoRecords);
    } catch (const ado::ComError&) {
        // The transaction that held the cursor has ended or failed.
    }
}

void CRowPager::Close() {
    if (recordset_) {
        try {
            recordset_->Close();
        } catch (const ado::ComError&) {
        }
        recordset_.reset();
    }
    // Needs the close statement and the connection, so it comes before reading_ and connection_
    // are reset.
    RunClose();
    reading_ = Reading{};
    lastKey_.reset();
    connection_.reset();
    if (spillFd_ >= 0) ::close(spillFd_);
    spillFd_ = -1;
    spillEnd_ = 0;
    spilled_.clear();
    blocks_.clear();
    recent_.clear();
    fieldNames_.clear();
    rowsRead_ = 0;
    blocksFromDatabase_ = 0;
    blocksFromSpill_ = 0;
    open_ = false;
    atEnd_ = true;
}

void CRowPager::Fail(const std::string& reason) {
    Close();
    lastError_ = reason;
}

// Reads up to blockRows rows into a new block and hands it to Keep. After false, open_ tells the
// end of the rows (still true) from a failure.
bool CRowPager::ReadNextBlock() {
    if (!open_ || atEnd_) return false;
    const std::size_t width = fieldNames_.size();
    const long first = reading_.keyed ? 1 : 0;
    auto block = std::make_unique<Block>();
    block->ends.reserve(options_.blockRows * width);
    block->kinds.reserve(options_.blockRows * width);
    // Room for the last block's size and an eighth more, so blocks of similar size seldom make the
    // string grow.
    block->bytes.reserve(lastBlockBytes_ + lastBlockBytes_ / 8);
    try {
        if ((!recordset_ || recordset_->State() != ado::adStateOpen) && !OpenPage()) return false;
        ado::Fields& fields = recordset_->Fields();
        // Value finds a cell from the row and the width of the first page, so a page with another
        // number of columns would shift the cells.
        if (fields.Count() != static_cast<long>(width) + first) {
            Fail("The columns of the rows changed while they were read.");
            return false;
        }
        std::size_t rows = 0;
        for (; rows < options_.blockRows && !recordset_->Eof(); ++rows) {
            if (reading_.keyed && !TakeKey(fields.Item(0L).Value())) return false;
            for (std::size_t c = 0; c < width; ++c) {
                const vb::Variant& value = fields.Item(static_cast<long>(c) + first).Value();
                if (value.IsNull()) {
                    // A Null adds no bytes but still records the current end, because the next
                    // value begins there.
                    block->ends.push_back(static_cast<std::uint32_t>(block->bytes.size()) |
                                          kNullBit);
                    block->kinds.push_back(KindText);
                    continue;
                }
                block->kinds.push_back(Append(value, block->bytes));
                block->ends.push_back(static_cast<std::uint32_t>(block->bytes.size()));
            }
            recordset_->MoveNext();
        }
        lastBlockBytes_ = block->bytes.size();
        // A stream ends with its last row; pages end with one that is not full.
        const bool last = reading_.page ? rows < options_.blockRows : recordset_->Eof();
        // A finished page is closed so that the next call runs OpenPage; a stream stays open
        // between blocks. With 8192 rows in pages of 4096 the second page is full, so a third,
        // empty one is read to find the end.
        if (reading_.page || last) recordset_->Close();
        if (last) {
            recordset_.reset();
            atEnd_ = true;
            RunClose();
        }
        // Offsets have 31 bits beside the Null mark. Checking after the loop is enough, because a
        // block that is too large is dropped before its offsets are used.
        if (block->bytes.size() >= kNullBit) {
            Fail("A block of rows is too large to show.");
            return false;
        }
        if (rows == 0) return false;
        rowsRead_ += static_cast<long>(rows);
    } catch (const ado::ComError& e) {
        Fail(MAdoHelper::BuildErrorMessage(&e, connection_ ? &connection_->Errors() : nullptr));
        return false;
    }
    ++blocksFromDatabase_;
    // Blocks arrive in order, so the count less one is the index: 0 for the first. Keep may fail
    // while spilling an older block, hence the return of open_ below.
    Keep(static_cast<std::size_t>(blocksFromDatabase_ - 1), std::move(block));
    return open_;
}

bool CRowPager::TakeKey(const vb::Variant& value) {
    std::int64_t key = 0;
    bool whole = false;
    if (!value.IsNull()) {
        const std::string text = vb::CStr(value);
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), key);
        // The number must fill the whole text: "42" is a key, while "42 " and "4.5" stop short of
        // the end, and a number beyond 64 bits sets ec.
        whole = ec == std::errc() && end == text.data() + text.size();
    }
    if (!whole || (lastKey_ && key <= *lastKey_)) {
        // A page must move on, or the reading never ends.
        Fail("The keys of the rows read did not increase.");
        return false;
    }
    lastKey_ = key;
    return true;
}

// Puts the block at the front of recent_ and pushes others out from the back. As the limit is at
// least 1, the block just given is not the one to go.
void CRowPager::Keep(std::size_t index, std::unique_ptr<Block> block) {
    blocks_[index] = std::move(block);
    recent_.remove(index);
    recent_.push_front(index);
    while (blocks_.size() > options_.blocksInMemory) {
        const std::size_t oldest = recent_.back();
        recent_.pop_back();
        auto it = blocks_.find(oldest);
        // A block does not change once read, so one already in the file is dropped without a
        // second write. After a failed Spill the maps are empty and `it` is invalid, hence the
        // return.
        if (!spilled_.count(oldest) && !Spill(oldest, *it->second)) return;
        blocks_.erase(it);
    }
}

// Called when a block is first pushed out, so rows that fit in memory make no file; the one file
// then serves until Close.
bool CRowPager::OpenSpillFile() {
    if (spillFd_ >= 0) return true;
    std::error_code ec;
    std::filesystem::path folder = options_.spillFolder;
    if (folder.empty()) folder = std::filesystem::temp_directory_path(ec);
    std::string pattern = (folder / "tavo-viewer-XXXXXX").string();
    // mkstemp makes the file for its owner alone (0600).
    spillFd_ = ::mkstemp(pattern.data());
    if (spillFd_ < 0) {
        Fail("Unable to create a temporary file in " + folder.string() + ": " +
             std::strerror(errno));
        return false;
    }
    ::unlink(pattern.c_str());
    return true;
}

// Appends the block as its ends, kinds and bytes. Six values with 20 bytes of data take 24 + 6 +
// 20 = 50 bytes, so spillEnd_ moves on by 50, and only after all three writes succeeded.
bool CRowPager::Spill(std::size_t index, const Block& block) {
    if (!OpenSpillFile()) return false;
    Spilled where{spillEnd_, block.ends.size(), block.bytes.size()};
    const std::size_t endsBytes = block.ends.size() * sizeof(std::uint32_t);
    std::uint64_t at = spillEnd_;
    if (!WriteAll(spillFd_, block.ends.data(), endsBytes, at) ||
        !WriteAll(spillFd_, block.kinds.data(), block.kinds.size(), at + endsBytes) ||
        !WriteAll(spillFd_, block.bytes.data(), block.bytes.size(),
                  at + endsBytes + block.kinds.size())) {
        Fail(std::string("Unable to write the temporary file of the rows: ") +
             std::strerror(errno));
        return false;
    }
    spillEnd_ += endsBytes + block.kinds.size() + block.bytes.size();
    spilled_[index] = where;
    return true;
}

std::unique_ptr<CRowPager::Block> CRowPager::LoadSpilled(std::size_t index) {
    const Spilled& where = spilled_.at(index);
    auto block = std::make_unique<Block>();
    // The file holds no lengths, so the sizes come from spilled_; ends and kinds have one entry
    // per value, Nulls included.
    block->ends.resize(where.values);
    block->kinds.resize(where.values);
    block->bytes.resize(where.bytes);
    const std::size_t endsBytes = block->ends.size() * sizeof(std::uint32_t);
    if (!ReadAll(spillFd_, block->ends.data(), endsBytes, where.offset) ||
        !ReadAll(spillFd_, block->kinds.data(), block->kinds.size(), where.offset + endsBytes) ||
        !ReadAll(spillFd_, block->bytes.data(), block->bytes.size(),
                 where.offset + endsBytes + block->kinds.size())) {
        Fail(std::string("Unable to read the temporary file of the rows: ") + std::strerror(errno));
        return nullptr;
    }
    ++blocksFromSpill_;
    return block;
}

CRowPager::Block* CRowPager::BlockAt(std::size_t index) {
    if (auto it = blocks_.find(index); it != blocks_.end()) {
        if (recent_.front() != index) {
            recent_.remove(index);
            recent_.push_front(index);
        }
        return it->second.get();
    }
    if (!spilled_.count(index)) return nullptr;
    auto block = LoadSpilled(index);
    if (!block) return nullptr;
    Keep(index, std::move(block));
    // Looked up again, because Keep may have failed and emptied blocks_.
    auto it = blocks_.find(index);
    return it == blocks_.end() ? nullptr : it->second.get();
}

// Each pass adds at most one block: with blocks of 4096 and only the first read, row 10000 takes
// two more, giving up to 12288 rows.
bool CRowPager::Reach(long row) {
    if (row < 0) return false;
    while (open_ && row >= rowsRead_ && !atEnd_) {
        if (!ReadNextBlock()) break;
    }
    return open_ && row < rowsRead_;
}

// The loop ends because each call adds rows, sets atEnd_ or fails, which clears open_.
bool CRowPager::ReadToEnd() {
    while (open_ && !atEnd_) ReadNextBlock();
    return open_;
}

CRowPager::Cell CRowPager::Value(long row, std::size_t column) {
    const std::size_t width = fieldNames_.size();
    if (column >= width || !Reach(row)) return {};
    const std::size_t index = static_cast<std::size_t>(row) / options_.blockRows;
    const Block* block = BlockAt(index);
    if (block == nullptr) return {};
    // Values lie row after row: with 3 columns and blocks of 4096, row 5000, column 2 is in block
    // 1 at 904 * 3 + 2 = 2714.
    const std::size_t at = (static_cast<std::size_t>(row) % options_.blockRows) * width + column;
    const std::uint32_t end = block->ends[at];
    if (end & kNullBit) return {};
    // A value begins where the one before it ends; that one may be Null, so its mark is masked
    // off.
    const std::uint32_t begin = at == 0 ? 0 : block->ends[at - 1] & ~kNullBit;
    const std::string_view bytes = std::string_view(block->bytes).substr(begin, end - begin);
    if (block->kinds[at] == KindText) return {bytes, false};
    double serial = 0;
    // Copied rather than cast, because the eight bytes may start at any address.
    std::memcpy(&serial, bytes.data(), sizeof serial);
    // The returned view needs text that outlives this call, so it is kept in shown_ until the next
    // number or date replaces it.
    shown_ = block->kinds[at] == KindDouble ? vb::CStr(vb::Variant(serial))
                                            : vb::CStr(vb::Variant(vb::Date{serial}));
    return {shown_, false};
}

}  // namespace tavo
