/*
 * Tells whether a year, month and day form a real Gregorian date, leap years included.
 */
#include "zu_date.h"

#include <chrono>

BOOL ZUDate::IsValid() const {
    using namespace std::chrono;
    // Checked first because chrono keeps month and day in narrow fields that cannot hold every
    // int.
    if (year_ < 1 || year_ > 9999 || month_ < 1 || month_ > 12 || day_ < 1 || day_ > 31) return FALSE;
    return year_month_day(year(year_), month(static_cast<unsigned>(month_)), day(static_cast<unsigned>(day_)))
                   .ok()
               ? TRUE
               : FALSE;
}
