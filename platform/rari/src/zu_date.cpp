#include "zu_date.h"

#include <chrono>

BOOL ZUDate::IsValid() const {
    using namespace std::chrono;
    if (m_year < 1 || m_year > 9999 || m_month < 1 || m_month > 12 || m_day < 1 || m_day > 31) return FALSE;
    return year_month_day(year(m_year), month(static_cast<unsigned>(m_month)),
                          day(static_cast<unsigned>(m_day)))
                   .ok()
               ? TRUE
               : FALSE;
}
