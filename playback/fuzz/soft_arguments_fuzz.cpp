// Fuzz target of Brindle's command line: the input as UTF-8 text is the whole line. The "-Soft"
// values read without overflow, and the record file named after the program path lies within
// the line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "codepage.h"
#include "player_view.h"
#include "soft_arguments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::wstring line = px::FromUtf8(std::string(reinterpret_cast<const char*>(data), size));
    const CString commandLine(line.c_str());
    const SoftArguments soft = ReadSoftArguments(commandLine);
    if (!soft.present && (soft.deviceId != 0 || soft.channel != 0)) std::abort();
    const CString file = CPlayerView::RecordFileArgument(commandLine);
    if (file.GetLength() > commandLine.GetLength()) std::abort();
    return 0;
}
