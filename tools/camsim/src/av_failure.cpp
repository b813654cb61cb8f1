/*
 * Throws a std::runtime_error for a failed call; a nonzero error appends FFmpeg's text as "what:
 * text", while 0 leaves what alone.
 */
#include "av_failure.h"

#include <stdexcept>

extern "C" {
#include <libavutil/error.h>
}

namespace camsim {

void ThrowAvFailure(const std::string& what, int error) {
    std::string message = what;
    if (error != 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(error, text, sizeof text);
        message += std::string(": ") + text;
    }
    throw std::runtime_error(message);
}

}  // namespace camsim
