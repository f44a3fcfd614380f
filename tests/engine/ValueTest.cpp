/*
 * Checks how null, bool, int, double and string values convert to one another. A table pairs each
 * value with its four expected readings and one loop compares them all; NaN, type and equality
 * checks follow separately. In the table, out-of-range integers clamp to INT_MIN or INT_MAX, and
 * text is read from its leading number, giving zero when there is none.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/base/Value.h"

using engine::Value;

namespace {

struct Row {
  Value value;
  int asInt;
  bool asBool;
  double asDouble;
  const char* asString;
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(ValueTest, ConvertsEveryKindByTheTable) {
  // Integer and double readings of text can differ: "1.5e3x" gives 1, since the integer stops at
  // the dot, but 1500 as a double. Truth follows the exact text, so "0" and "false" are false
  // while "00" and the empty string are true.
  const Row rows[] = {
      {Value(), 0, false, 0, ""},
      {Value(true), 1, true, 1, "true"},
      {Value(false), 0, false, 0, "false"},
      {Value(-7), -7, true, -7, "-7"},
      {Value(0), 0, false, 0, "0"},
      {Value(2.9), 2, true, 2.9, "2.9"},
      {Value(-2.9), -2, true, -2.9, "-2.9"},
      {Value(0.1), 0, true, 0.1, "0.1"},
      {Value(0.0), 0, false, 0, "0"},
      {Value(1e20), INT_MAX, true, 1e20, "1e+20"},
      {Value(-1e20), INT_MIN, true, -1e20, "-1e+20"},
      {Value(kInf), INT_MAX, true, kInf, "inf"},
      {Value(2147483647.9), INT_MAX, true, 2147483647.9, "2147483647.9"},
      {Value("12abc"), 12, true, 12, "12abc"},
      {Value(" -7"), -7, true, -7, " -7"},
      {Value("\t+5x"), 5, true, 5, "\t+5x"},
      {Value("false"), 0, false, 0, "false"},
      {Value("0"), 0, false, 0, "0"},
      {Value("00"), 0, true, 0, "00"},
      {Value("abc"), 0, true, 0, "abc"},
      {Value(""), 0, true, 0, ""},
      {Value("-"), 0, true, 0, "-"},
      {Value("99999999999"), INT_MAX, true, 99999999999.0, "99999999999"},
      {Value("-99999999999"), INT_MIN, true, -99999999999.0, "-99999999999"},
      {Value("1.5e3x"), 1, true, 1500, "1.5e3x"},
      {Value(".5"), 0, true, 0.5, ".5"},
      {Value("nan"), 0, true, 0, "nan"},
      {Value("0x1A"), 0, true, 0, "0x1A"},
      {Value("1e999"), 1, true, kInf, "1e999"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("value \"" + row.value.asString() + "\"");
    EXPECT_EQ(row.value.asInt(), row.asInt);
    EXPECT_EQ(row.value.asBool(), row.asBool);
    EXPECT_DOUBLE_EQ(row.value.asDouble(), row.asDouble);
    EXPECT_EQ(row.value.asString(), row.asString);
  }
}

TEST(ValueTest, NaNReadsAsZeroAndKindsStayApart) {
  // NaN never equals itself, so it would fail the table's double comparison and needs isnan
  // instead.
  const Value nan(kNaN);
  EXPECT_EQ(nan.asInt(), 0);
  EXPECT_TRUE(std::isnan(nan.asDouble()));

  EXPECT_TRUE(Value().isNull());
  EXPECT_EQ(Value("1").getType(), Value::Type::String);
  EXPECT_EQ(Value(1).getType(), Value::Type::Int);
  EXPECT_EQ(Value(1.0f).getType(), Value::Type::Double);
  // Equality takes the kind into account, so equal numbers stored as Int and Double still differ.
  EXPECT_NE(Value(1), Value(1.0));
  EXPECT_NE(Value(1), Value("1"));
  EXPECT_EQ(Value(std::string("a")), Value("a"));
  // Shortest text reads back to the same double.
  EXPECT_EQ(std::stod(Value(1.0 / 3).asString()), 1.0 / 3);
}
