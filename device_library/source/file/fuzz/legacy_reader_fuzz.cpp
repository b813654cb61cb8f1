// Legacy record files as the file player reads them, any bytes as the file.
#include "container_check.h"
#include "legacy_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pallox::CheckContainer(pallox::OpenLegacyRecord, data, size);
    return 0;
}
