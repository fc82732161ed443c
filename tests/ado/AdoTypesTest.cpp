/*
 * Checks the mapping from ODBC type numbers to ADO data types, and a Field used without a
 * recordset. The mapping is table-driven: each TypeCase becomes a test of its own, named by its
 * first member.
 */
#include <gtest/gtest.h>

#include "ado/Field.h"

namespace tavo::ado {
namespace {

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct TypeCase {
    const char* name;
    int sqlType;
    DataTypeEnum adoType;
};

class AdoTypeOfSqlTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(AdoTypeOfSqlTypeTest, MapsOdbcTypeToAdoNumber) {
    EXPECT_EQ(AdoTypeOfSqlType(GetParam().sqlType), GetParam().adoType);
}

// The mapping is not one to one: Float and Double both give adDouble, and both timestamp numbers
// give adDBTimeStamp. The last two cases pin the text fallback, where 101 and the driver's own
// -150 come out as adVarChar.
INSTANTIATE_TEST_SUITE_P(
    Types, AdoTypeOfSqlTypeTest,
    ::testing::Values(TypeCase{"Char", 1, adChar}, TypeCase{"VarChar", 12, adVarChar},
                      TypeCase{"WChar", -8, adWChar}, TypeCase{"WVarChar", -9, adVarWChar},
                      TypeCase{"LongVarChar", -1, adLongVarChar},
                      TypeCase{"WLongVarChar", -10, adLongVarWChar},
                      TypeCase{"Integer", 4, adInteger}, TypeCase{"SmallInt", 5, adSmallInt},
                      TypeCase{"BigInt", -5, adBigInt}, TypeCase{"Double", 8, adDouble},
                      TypeCase{"Float", 6, adDouble}, TypeCase{"Real", 7, adSingle},
                      TypeCase{"Decimal", 3, adDecimal}, TypeCase{"Numeric", 2, adNumeric},
                      TypeCase{"TypeTimestamp", 93, adDBTimeStamp},
                      TypeCase{"Timestamp", 11, adDBTimeStamp}, TypeCase{"TypeDate", 91, adDBDate},
                      TypeCase{"TypeTime", 92, adDBTime}, TypeCase{"Bit", -7, adBoolean},
                      TypeCase{"TinyInt", -6, adTinyInt}, TypeCase{"Binary", -2, adBinary},
                      TypeCase{"VarBinary", -3, adVarBinary},
                      TypeCase{"LongVarBinary", -4, adLongVarBinary}, TypeCase{"Guid", -11, adGUID},
                      TypeCase{"IntervalReadAsText", 101, adVarChar},
                      TypeCase{"DriverSpecific", -150, adVarChar}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

// The value passed to the constructor can be read without any connection, and assigning Null
// replaces it although the field is declared as an integer.
TEST(Field, StandAloneFieldHoldsItsValue) {
    Field field(FieldInfo{"Amount", adInteger, 4, 10, 0, true}, vb::Variant(int32_t{7}));
    EXPECT_EQ(field.Name(), "Amount");
    EXPECT_EQ(field.Type(), adInteger);
    EXPECT_EQ(vb::CLng(field.Value()), 7);
    field.Value(vb::Variant::Null());
    EXPECT_TRUE(field.Value().IsNull());
}

}  // namespace
}  // namespace tavo::ado
