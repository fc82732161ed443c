#include "platform/CDBArrayBatchBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CDBArrayLiteral.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

/// Row `n` of a three-column batch: an integer, a text that needs escapes
/// (and differs in length from row to row), and a date or a double.
std::vector<TBulkValue> RowValues(int n, std::string& text) {
    text = "t\"" + std::to_string(n) + std::string(static_cast<std::size_t>(n % 7), '\\');
    const TBulkValue third = n % 2 == 0
                                 ? TBulkValue::Date(vb::MakeDate(2026, 1 + n % 12, 1, 0, 0, n % 60))
                                 : TBulkValue::Double(n * 0.125);
    return {TBulkValue::Integer(n), TBulkValue::Text(text), third};
}

void Add(CDBArrayLiteral& literal, const TBulkValue& v) {
    switch (v.kind) {
        case TBulkValue::Kind::Null:
            return literal.AddNull();
        case TBulkValue::Kind::Integer:
            return literal.AddInteger(v.integer);
        case TBulkValue::Kind::Double:
            return literal.AddDouble(v.number);
        case TBulkValue::Kind::Date:
            return literal.AddTimestamp(v.date);
        case TBulkValue::Kind::Text:
            return literal.AddText(v.text);
    }
}

// The literals written on the worker are those the caller would have written
// itself, over several hand-overs, with dropped rows, columns left NULL, and
// batch after batch.
TEST(DBArrayBatchBuilder, WritesTheLiteralsOfTheCommittedRowsInOrder) {
    CDBArrayBatchBuilder builder(3);
    for (const int rows : {1, 700, static_cast<int>(CDBArrayBatchBuilder::GroupRows)}) {
        SCOPED_TRACE(rows);
        std::vector<CDBArrayLiteral> expected(3);
        std::string text;
        for (int n = 1; n <= rows; ++n) {
            builder.BeginRow();
            const auto values = RowValues(n, text);
            if (n % 50 == 0) {  // given values, then begun again: the first try is dropped
                for (std::size_t c = 0; c < 3; ++c) builder.Set(c, values[c]);
                if (n % 100 == 0) builder.DropRow();
                builder.BeginRow();
            }
            const bool lastNull = n % 3 == 0;  // the third column gets no value
            for (std::size_t c = 0; c < (lastNull ? 2u : 3u); ++c) {
                builder.Set(c, values[c]);
                Add(expected[c], values[c]);
            }
            if (lastNull) expected[2].AddNull();
            builder.CommitRow();
        }
        builder.BeginRow();  // an open row is not taken
        builder.Set(0, TBulkValue::Integer(99));
        EXPECT_EQ(builder.Rows(), static_cast<std::size_t>(rows));
        const std::vector<std::string> literals = builder.Take();
        ASSERT_EQ(literals.size(), 3u);
        for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(literals[c], expected[c].Take()) << c;
        EXPECT_EQ(builder.Rows(), 0u);
    }
    EXPECT_EQ(builder.Take(), (std::vector<std::string>{"{}", "{}", "{}"}));
}

}  // namespace
}  // namespace tavo
