// The resource compiler's refusal of its input, naming where it was found.
#pragma once

#include <stdexcept>
#include <string>

namespace pxrc {

class CompileError : public std::runtime_error {
public:
    CompileError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(file + ":" + std::to_string(line) + ": error: " + message) {}
};

}  // namespace pxrc
