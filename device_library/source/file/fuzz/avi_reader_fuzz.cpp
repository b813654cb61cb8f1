// The AVI files of clip export as the file player reads them, any bytes as the file.
#include "avi_reader.h"
#include "container_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pallox::CheckContainer(pallox::OpenLibraryAvi, data, size);
    return 0;
}
