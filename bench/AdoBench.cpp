// Reading through Recordset and writing through a prepared parameter-array
// insert, each beside the same work done with raw ODBC calls, on SQLite and
// PostgreSQL. Run with scripts/test-env sourced for the PostgreSQL rows:
//   source scripts/test-env && build/bench/bench_ado
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchMeasures.h"
#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Transaction.h"

namespace {

using namespace tavo;

// With arrays of 500 rows the raw insert needs 40 executions for the 20000 rows.
constexpr int kRows = 20000;
constexpr std::size_t kArray = 500;

/// The connection string of product 0 (SQLite, a file in /tmp) or 1 (PostgreSQL); "" when
/// unavailable.
std::string ConnectionString(int product) {
    if (product == 0) {
        // The path is worked out once per process, and a file left under that name is removed at
        // that moment only. Every later call must give the same file, since the raw connections
        // have to reach the tables that Filled made.
        static const std::string file = [] {
            auto path = bench::RemovedAtExit(std::filesystem::temp_directory_path() /
                        ("tavo-bench-ado-" + std::to_string(getpid()) + ".sqlite"));
            std::filesystem::remove(path);
            return path.string();
        }();
        return "Driver=SQLite3;Database=" + file;
    }
    const char* dsn = std::getenv("TAVO_TEST_PG_DSN");
    return dsn ? std::string("DSN=") + dsn : std::string();
}

std::vector<ado::Row> MakeRows() {
    std::vector<ado::Row> rows;
    rows.reserve(kRows);
    // The values follow from the row number alone, so the raw insert can build the same ones. Row
    // 29 is 29, "account number 29", 7.25 and 2026-01-02 05:29. The day stays within 1 to 28,
    // which is valid in any month.
    for (int i = 0; i < kRows; ++i) {
        rows.push_back({vb::Variant(int32_t(i)), vb::Variant("account number " + std::to_string(i)),
                        vb::Variant(i * 0.25),
                        vb::Variant(vb::MakeDate(2026, 1, 1 + i % 28, i % 24, i % 60, 0))});
    }
    return rows;
}

/// The insert of one row into `table` (B or W), with its four parameters.
void DeclareInsert(ado::Command& insert, const std::string& table) {
    // The statement names no columns, so the parameters must be appended in the column order of
    // the CREATE TABLE statements in Filled.
    insert.CommandText("INSERT INTO " + table + " VALUES (?, ?, ?, ?)");
    insert.AppendParameter("Id", ado::adInteger);
    insert.AppendParameter("Name", ado::adVarChar, 40);
    insert.AppendParameter("Amount", ado::adDouble);
    insert.AppendParameter("StartDate", ado::adDBTimeStamp);
}

/// An open connection with table B filled with kRows rows (made once per
/// product); nullptr when the product is unavailable.
std::shared_ptr<ado::Connection> Filled(int product) {
    // The benchmark library may call a benchmark function several times while it settles the
    // number of iterations. Keeping the connection here means that the tables are made and filled
    // only on the first call.
    static std::shared_ptr<ado::Connection> connections[2];
    const std::string cs = ConnectionString(product);
    if (cs.empty()) return nullptr;
    if (!connections[product]) {
        auto conn = std::make_shared<ado::Connection>();
        conn->Open(cs);
        // Like the raw calls, no statement time-out (psqlODBC spends two round
        // trips per statement setting and clearing one).
        conn->CommandTimeout(0);
        // A PostgreSQL database outlives the process, so the tables of an earlier run may still be
        // there and would make CREATE TABLE fail.
        conn->Execute("DROP TABLE IF EXISTS B");
        conn->Execute("DROP TABLE IF EXISTS W");
        conn->Execute(
            "CREATE TABLE B (Id INTEGER, Name VARCHAR(40), Amount DOUBLE PRECISION, StartDate "
            "TIMESTAMP)");
        // W has the columns of B but stays empty here; the write benchmarks fill it, so B keeps
        // its kRows rows for the readers.
        conn->Execute(
            "CREATE TABLE W (Id INTEGER, Name VARCHAR(40), Amount DOUBLE PRECISION, StartDate "
            "TIMESTAMP)");
        ado::Command insert(conn);
        DeclareInsert(insert, "B");
        insert.ExecuteArray(MakeRows());
        // Stored only after the fill has succeeded: an exception before this leaves the slot
        // empty, and the next call starts again from the DROP statements.
        connections[product] = conn;
    }
    return connections[product];
}

/// Filled(product), or the run skipped with the reason.
std::shared_ptr<ado::Connection> Prepared(int product, benchmark::State& state) {
    // A null result has already marked the run as skipped, so the caller has only to return before
    // its timing loop.
    auto conn = Filled(product);
    if (!conn) state.SkipWithError("PostgreSQL test server not available (source scripts/test-env)");
    return conn;
}

/// A raw ODBC connection of the same data source.
struct RawConnection {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    explicit RawConnection(const std::string& cs) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        // ODBC wants the version set on the environment before a connection handle is allocated
        // from it.
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        SQLDriverConnect(dbc, nullptr, (SQLCHAR*)cs.c_str(), SQL_NTS, nullptr, 0, nullptr,
                         SQL_DRIVER_NOPROMPT);
    }
    ~RawConnection() {
        // Taken down in the reverse order of the set-up: a connection handle can be freed only
        // once disconnected, and the environment only after its connections.
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
};

// ReadRawOdbcStoring spells out the same statement; the two must stay alike for their figures to
// be comparable.
constexpr const char* kSelect = "SELECT Id, Name, Amount, StartDate FROM B";

/// Reads table B whole through a recordset opened in `mode`, touching every
/// value; the rows read.
int64_t ReadThroughRecordset(const std::shared_ptr<ado::Connection>& conn, ado::FetchMode mode) {
    int64_t rows = 0;
    ado::Recordset rs;
    rs.Open(kSelect, conn, mode, 500);
    ado::Fields& f = rs.Fields();
    for (; !rs.Eof(); rs.MoveNext()) {
        // Without DoNotOptimize the compiler could drop reads whose values nobody uses.
        for (long c = 0; c < 4; ++c) benchmark::DoNotOptimize(f[c].Value());
        ++rows;
    }
    return rows;
}

/// Reads table B whole with SQLFetch and SQLGetData of each column; the rows read.
int64_t ReadThroughRawCalls(SQLHDBC dbc) {
    int64_t rows = 0;
    SQLHSTMT stmt;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    SQLExecDirect(stmt, (SQLCHAR*)kSelect, SQL_NTS);
    SQLINTEGER id;
    char name[256];
    SQLDOUBLE amount;
    SQL_TIMESTAMP_STRUCT ts;
    SQLLEN ind;
    while (SQL_SUCCEEDED(SQLFetch(stmt))) {
        // The columns are fetched in ascending order, the only order that every ODBC driver has to
        // support for SQLGetData. The length 0 is fine for the fixed-size types, where the driver
        // ignores it; the text column needs the real buffer size.
        SQLGetData(stmt, 1, SQL_C_SLONG, &id, 0, &ind);
        SQLGetData(stmt, 2, SQL_C_CHAR, name, sizeof name, &ind);
        SQLGetData(stmt, 3, SQL_C_DOUBLE, &amount, 0, &ind);
        SQLGetData(stmt, 4, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
        benchmark::DoNotOptimize(id);
        benchmark::DoNotOptimize(name);
        benchmark::DoNotOptimize(amount);
        benchmark::DoNotOptimize(ts);
        ++rows;
    }
    // Freeing the statement also closes its cursor, so the next read starts with a fresh one on
    // the same connection.
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return rows;
}

// Times whole reads of B with FetchMode::All. Prepared connects and fills the table before the
// loop, so that work is not in the figure.
void ReadRecordset(benchmark::State& state) {
    auto conn = Prepared(static_cast<int>(state.range(0)), state);
    if (!conn) return;
    int64_t rows = 0;
    for (auto _ : state) rows += ReadThroughRecordset(conn, ado::FetchMode::All);
    // `rows` adds up over all iterations; kIsRate makes the library divide the sum by the elapsed
    // time.
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}

// The same read as ReadRecordset but with FetchMode::Streaming, so that the two figures differ by
// the fetch mode alone.
void ReadRecordsetStreaming(benchmark::State& state) {
    auto conn = Prepared(static_cast<int>(state.range(0)), state);
    if (!conn) return;
    int64_t rows = 0;
    for (auto _ : state) rows += ReadThroughRecordset(conn, ado::FetchMode::Streaming);
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}

void ReadRawOdbc(benchmark::State& state) {
    // Called to make sure that B exists and is filled; the connection it returns is not used. The
    // reads go through a second, raw connection, opened before the timing starts.
    if (!Prepared(static_cast<int>(state.range(0)), state)) return;
    RawConnection raw(ConnectionString(static_cast<int>(state.range(0))));
    int64_t rows = 0;
    for (auto _ : state) rows += ReadThroughRawCalls(raw.dbc);
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}

/// The raw loop of ReadRawOdbc keeping what it reads, as a recordset must: one
/// typed vector per column (text as std::string), Nulls flagged per cell.
void ReadRawOdbcStoring(benchmark::State& state) {
    if (!Prepared(static_cast<int>(state.range(0)), state)) return;
    RawConnection raw(ConnectionString(static_cast<int>(state.range(0))));
    int64_t rows = 0;
    for (auto _ : state) {
        // Declared inside the loop, so that each iteration pays for growing the vectors from empty
        // and for freeing them.
        std::vector<SQLINTEGER> ids;
        std::vector<std::string> names;
        std::vector<SQLDOUBLE> amounts;
        std::vector<SQL_TIMESTAMP_STRUCT> dates;
        std::vector<bool> nulls;
        SQLHSTMT stmt;
        SQLAllocHandle(SQL_HANDLE_STMT, raw.dbc, &stmt);
        SQLExecDirect(stmt, (SQLCHAR*)"SELECT Id, Name, Amount, StartDate FROM B", SQL_NTS);
        SQLINTEGER id;
        char name[256];
        SQLDOUBLE amount;
        SQL_TIMESTAMP_STRUCT ts;
        SQLLEN ind[4];
        while (SQL_SUCCEEDED(SQLFetch(stmt))) {
            SQLGetData(stmt, 1, SQL_C_SLONG, &id, 0, &ind[0]);
            SQLGetData(stmt, 2, SQL_C_CHAR, name, sizeof name, &ind[1]);
            SQLGetData(stmt, 3, SQL_C_DOUBLE, &amount, 0, &ind[2]);
            SQLGetData(stmt, 4, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind[3]);
            ids.push_back(id);
            // The driver reports the text's length in the indicator. For a Null it holds
            // SQL_NULL_DATA, a negative number that would turn into a huge size, so a Null is
            // stored as an empty string and told apart by its flag.
            names.emplace_back(name, ind[1] == SQL_NULL_DATA ? 0 : static_cast<std::size_t>(ind[1]));
            amounts.push_back(amount);
            dates.push_back(ts);
            // Four flags are added per row in column order: the flag of column c (from 0) in row r
            // is at 4 * r + c.
            for (SQLLEN i : ind) nulls.push_back(i == SQL_NULL_DATA);
            ++rows;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        benchmark::DoNotOptimize(ids.data());
        benchmark::DoNotOptimize(names.data());
        benchmark::DoNotOptimize(amounts.data());
        benchmark::DoNotOptimize(dates.data());
        // Makes the compiler treat the stored values as read, so the writes into the vectors
        // cannot be left out.
        benchmark::ClobberMemory();
    }
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}

// Times the prepared insert of all rows into W through Command. The rows are built once before the
// loop, so only binding and sending them is measured.
void WriteParameterArray(benchmark::State& state) {
    auto conn = Prepared(static_cast<int>(state.range(0)), state);
    if (!conn) return;
    const auto rows = MakeRows();
    ado::Command insert(conn);
    DeclareInsert(insert, "W");
    insert.ArraySize(kArray);
    int64_t written = 0;
    for (auto _ : state) {
        // Emptying W is not timed. It lets every iteration insert into an empty table instead of
        // one that grows by kRows each time.
        state.PauseTiming();
        conn->Execute("DELETE FROM W");
        state.ResumeTiming();
        written += insert.ExecuteArray(rows);
    }
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(written), benchmark::Counter::kIsRate);
}

// Does the work of WriteParameterArray with ODBC calls alone: it fills one array per column, binds
// them and executes once per kArray rows. Unlike there, the values are built inside the timed
// loop.
void WriteRawOdbc(benchmark::State& state) {
    auto conn = Prepared(static_cast<int>(state.range(0)), state);
    if (!conn) return;
    const bool sqlite = state.range(0) == 0;
    conn->Close();  // one writer at a time on SQLite
    RawConnection raw(ConnectionString(static_cast<int>(state.range(0))));
    std::vector<SQLINTEGER> ids(kArray);
    // Each name has a slot of 41 bytes, 40 characters and the terminator, so the name of row r
    // starts at r * 41. The date texts have slots of 20 bytes in the same way.
    std::vector<char> names(kArray * 41);
    std::vector<SQLDOUBLE> amounts(kArray);
    std::vector<SQL_TIMESTAMP_STRUCT> dates(kArray);
    std::vector<char> dateTexts(kArray * 20);
    // The zeros in `fixed` only say "not Null" for the fixed-size types. The text columns need
    // real lengths: the names vary, while a date text always has 19 characters.
    std::vector<SQLLEN> nameLengths(kArray), fixed(kArray, 0), dateLengths(kArray, 19);
    int64_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SQLHSTMT del;
        SQLAllocHandle(SQL_HANDLE_STMT, raw.dbc, &del);
        SQLExecDirect(del, (SQLCHAR*)"DELETE FROM W", SQL_NTS);
        SQLFreeHandle(SQL_HANDLE_STMT, del);
        state.ResumeTiming();
        // With autocommit off, all executions of one iteration form one transaction, ended by the
        // SQLEndTran below. Otherwise each execution could be committed by itself and the commits
        // would weigh on the figure.
        SQLSetConnectAttr(raw.dbc, SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER);
        SQLHSTMT stmt;
        SQLAllocHandle(SQL_HANDLE_STMT, raw.dbc, &stmt);
        // Prepared once per iteration and executed for every batch, so the statement is not sent
        // for parsing with each array.
        SQLPrepare(stmt, (SQLCHAR*)"INSERT INTO W VALUES (?, ?, ?, ?)", SQL_NTS);
        for (int begin = 0; begin < kRows; begin += static_cast<int>(kArray)) {
            // The last batch may be short. 20000 rows divide evenly into batches of 500, but the
            // bound keeps other values of kRows right.
            const int n = std::min<int>(kArray, kRows - begin);
            for (int r = 0; r < n; ++r) {
                const int i = begin + r;
                ids[r] = i;
                std::string name = "account number " + std::to_string(i);
                std::snprintf(&names[r * 41], 41, "%s", name.c_str());
                nameLengths[r] = static_cast<SQLLEN>(name.size());
                amounts[r] = i * 0.25;
                // Both forms of the date are built on either product, though only one is bound
                // below, so the client's work in this loop is the same for both. Row 29 gives the
                // text "2026-01-02 05:29:00".
                dates[r] = SQL_TIMESTAMP_STRUCT{2026,
                                                1,
                                                static_cast<SQLUSMALLINT>(1 + i % 28),
                                                static_cast<SQLUSMALLINT>(i % 24),
                                                static_cast<SQLUSMALLINT>(i % 60),
                                                0,
                                                0};
                std::snprintf(&dateTexts[r * 20], 20, "2026-01-%02d %02d:%02d:00", 1 + i % 28,
                              i % 24, i % 60);
            }
            // Binding by column means that every parameter has an array of its own. The driver
            // steps through the names by the buffer length given with them, 41, which must match
            // the slots filled above.
            SQLSetStmtAttr(stmt, SQL_ATTR_PARAM_BIND_TYPE,
                           reinterpret_cast<SQLPOINTER>(SQL_PARAM_BIND_BY_COLUMN), 0);
            // The number of array rows that the next SQLExecute sends; it has to be n, or a short
            // batch would send rows left from the one before.
            SQLSetStmtAttr(stmt, SQL_ATTR_PARAMSET_SIZE,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(n)), 0);
            // Binding hands over addresses only; the values are read at SQLExecute. The arrays
            // must therefore keep their place and contents until then, and may be refilled
            // afterwards.
            SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 10, 0, ids.data(),
                             4, fixed.data());
            SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, names.data(),
                             41, nameLengths.data());
            SQLBindParameter(stmt, 3, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                             amounts.data(), 8, fixed.data());
            // SQLite has no date type of its own, so the date goes there as text; PostgreSQL gets
            // the timestamp structure.
            if (sqlite) {
                SQLBindParameter(stmt, 4, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 19, 0,
                                 dateTexts.data(), 20, dateLengths.data());
            } else {
                SQLBindParameter(stmt, 4, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP,
                                 19, 0, dates.data(), sizeof(SQL_TIMESTAMP_STRUCT), fixed.data());
            }
            SQLExecute(stmt);
            written += n;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        // The commit belongs to the timed part, as the rows count as written only with it.
        // Autocommit is then turned on again, so that the DELETE of the next iteration commits by
        // itself.
        SQLEndTran(SQL_HANDLE_DBC, raw.dbc, SQL_COMMIT);
        SQLSetConnectAttr(raw.dbc, SQL_ATTR_AUTOCOMMIT,
                          reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), SQL_IS_UINTEGER);
    }
    state.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(written), benchmark::Counter::kIsRate);
    // The connection is shared through Filled, so it has to be open again for whoever asks for it
    // next.
    conn->Open();
}

// Argument 0 runs on SQLite and 1 on PostgreSQL, the product numbers of ConnectionString. Real
// time is used because a database server works in another process, whose time this process's CPU
// time leaves out.
BENCHMARK(ReadRecordset)
    ->ArgName("pg")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ReadRecordsetStreaming)
    ->ArgName("pg")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(ReadRawOdbc)->ArgName("pg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadRawOdbcStoring)
    ->ArgName("pg")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(WriteParameterArray)
    ->ArgName("pg")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(WriteRawOdbc)
    ->ArgName("pg")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/// Seconds of `reads` calls of `read`.
template <class Read>
double Seconds(int reads, Read&& read) {
    // The steady clock never goes back, so a change of the system time cannot spoil a measurement.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < reads; ++i) benchmark::DoNotOptimize(read());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Five rounds of the raw calls and each recordset mode back to back on each
/// product (ten reads of the table each), with each round's ratio (raw time /
/// recordset time) and the target of the static recordset (>= 0.80).
void PrintRatiosToRawCalls() {
    std::printf("\nRecordsets beside the raw calls (%d rows, ten reads a turn; ratio = raw / ours):\n",
                kRows);
    for (int product = 0; product < 2; ++product) {
        auto conn = Filled(product);
        if (!conn) continue;
        // Filled returns the kept connection without looking at its state, so this is checked
        // here.
        if (conn->State() != ado::adStateOpen) conn->Open();
        RawConnection raw(ConnectionString(product));
        for (const auto& [name, mode] : {std::pair{"static", ado::FetchMode::All},
                                         std::pair{"streaming", ado::FetchMode::Streaming}}) {
            std::vector<double> ratios;
            std::string each;
            for (int round = 0; round < 5; ++round) {
                // The raw calls and the recordset take turns within each round, so a machine that
                // slows down for a while affects both sides of a ratio about equally.
                const double rawTime = Seconds(10, [&] { return ReadThroughRawCalls(raw.dbc); });
                const double ours = Seconds(10, [&] { return ReadThroughRecordset(conn, mode); });
                // Raw reads of 0.8 s beside 1.0 s through the recordset give 0.80; a ratio above 1
                // means that the recordset was faster.
                ratios.push_back(rawTime / ours);
                char buf[24];
                std::snprintf(buf, sizeof buf, "%s%.2f", round ? ", " : "", rawTime / ours);
                each += buf;
            }
            // Sorted only after `each` is complete, so the rounds are still printed in the order
            // they ran. Of five sorted ratios the one at index 2 is the median; another number of
            // rounds needs another index.
            std::sort(ratios.begin(), ratios.end());
            std::printf("  %-10s %-9s median %.2f%s; each round: %s\n",
                        product == 0 ? "SQLite" : "PostgreSQL", name, ratios[2],
                        mode == ado::FetchMode::All ? (ratios[2] >= 0.80 ? " (>= 0.80 met)"
                                                                            : " (>= 0.80 MISSED)")
                                                       : "",
                        each.c_str());
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Takes the library's own flags out of argv; whatever is left is reported by the next call and
    // ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Comes after the registered benchmarks, whichever of them a filter let run; Filled makes the
    // tables here if none of them did.
    PrintRatiosToRawCalls();
    return 0;
}
