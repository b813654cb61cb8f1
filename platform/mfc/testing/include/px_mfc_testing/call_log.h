// What the objects under test did, one line per call: the name and its arguments. Test classes
// write to the process's log (Calls()), tests compare its lines.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace px::mfc::test {

class CallLog {
public:
    template <class... Args>
    void Add(const Args&... parts) {
        std::ostringstream line;
        const char* separator = "";
        ((line << separator << parts, separator = " "), ...);
        lines_.push_back(line.str());
    }
    const std::vector<std::string>& Lines() const { return lines_; }
    std::string Last() const { return lines_.empty() ? std::string() : lines_.back(); }
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

inline CallLog& Calls() {
    static CallLog log;
    return log;
}

}  // namespace px::mfc::test
