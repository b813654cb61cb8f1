/*
 * Checks that a date keeps whatever fields it is given, while IsValid separately tells whether
 * they name a real day.
 */
#include "zu_date.h"

#include <gtest/gtest.h>

namespace {

TEST(ZUDate, HoldsItsFieldsAndTellsRealDays) {
    ZUDate date(2024, 2, 29);
    EXPECT_EQ(date.GetYear(), 2024);
    EXPECT_EQ(date.GetMonth(), 2);
    EXPECT_EQ(date.GetDay(), 29);
    EXPECT_TRUE(date.IsValid());
    date.SetDate(2023, 2, 29);  // kept as given, but no day of the calendar
    EXPECT_EQ(date.GetDay(), 29);
    EXPECT_FALSE(date.IsValid());
    EXPECT_FALSE(ZUDate().IsValid());
    EXPECT_FALSE(ZUDate(2024, 13, 1).IsValid());
    EXPECT_FALSE(ZUDate(2024, 4, 31).IsValid());
    EXPECT_FALSE(ZUDate(2024, 1, 0).IsValid());
    // A century year is a leap year only when 400 divides it: 2000 is, 1900 isn't.
    EXPECT_TRUE(ZUDate(2000, 2, 29).IsValid());
    EXPECT_FALSE(ZUDate(1900, 2, 29).IsValid());
    EXPECT_FALSE(ZUDate(-1, 1, 1).IsValid());
    EXPECT_LT(ZUDate(2024, 1, 31), ZUDate(2024, 2, 1));
    EXPECT_EQ(ZUDate(2024, 5, 6), ZUDate(2024, 5, 6));
}

}  // namespace
