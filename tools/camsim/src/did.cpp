/*
 * Makes numbered variants of a base text by adding index to its last group of digits; index 0
 * returns the base unchanged.
 */
#include "camsim/did.h"

#include <cctype>

namespace camsim {

std::string DeriveDid(const std::string& base, int index) {
    if (index == 0) return base;
    size_t end = base.size();
    while (end > 0 && !std::isdigit(static_cast<unsigned char>(base[end - 1]))) --end;
    // Without digits, "CAM" and 3 give "CAM-3".
    if (end == 0) return base + "-" + std::to_string(index);
    size_t begin = end;
    while (begin > 0 && std::isdigit(static_cast<unsigned char>(base[begin - 1]))) --begin;
    // Added in decimal text, so digit groups of any length work.
    std::string number = base.substr(begin, end - begin);
    long long carry = index;
    // "A099X" plus 2 gives "A101X", keeping the width; "99" plus 1 grows to "100".
    for (size_t i = number.size(); i-- > 0 && carry > 0;) {
        const long long sum = (number[i] - '0') + carry;
        number[i] = static_cast<char>('0' + sum % 10);
        carry = sum / 10;
    }
    if (carry > 0) number = std::to_string(carry) + number;
    return base.substr(0, begin) + number + base.substr(end);
}

}  // namespace camsim
