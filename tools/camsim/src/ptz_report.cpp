/*
 * Formats a PTZ command as one line of text, with a dash for a negative speed or preset.
 */
#include "camsim/ptz_report.h"

namespace camsim {
namespace {

std::string ValueOrDash(int value) { return value < 0 ? "-" : std::to_string(value); }

}  // namespace

std::string PtzReportLine(const std::string& did, const PtzEvent& event) {
    return did + " ptz_cmd=" + std::to_string(event.command) + " speed=" + ValueOrDash(event.speed) +
           " preset=" + ValueOrDash(event.preset);
}

}  // namespace camsim
