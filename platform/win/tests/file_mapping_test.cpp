// Named file mappings: created, opened by name, mapped read-only and read-write, gone when the
// creating handle closes, and bad arguments refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "kernel_object.h"
#include "memoryapi.h"

TEST(FileMapping, NamedMappingSharedByNameAndGoneWithItsCreator) {
    auto folder = std::filesystem::temp_directory_path() / ("px_win_mapping_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);

    // The playback program's "PLAYER" block: 528 bytes, a UTF-16 path at byte 8.
    HANDLE created = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 528, L"PLAYER");
    ASSERT_NE(created, 0u);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    auto* writer = static_cast<uint8_t*>(MapViewOfFile(created, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(writer, nullptr);
    const char16_t path[] = u"D:\\Record\\a.h265";
    std::memcpy(writer + 8, path, sizeof path);

    HANDLE again =
        CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 528, L"Global\\PLAYER");
    EXPECT_NE(again, 0u);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(again);

    HANDLE opened = OpenFileMapping(FILE_MAP_READ, FALSE, L"PLAYER");
    ASSERT_NE(opened, 0u);
    EXPECT_EQ(MapViewOfFile(opened, FILE_MAP_WRITE, 0, 0, 0), nullptr);  // opened for reading only
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    auto* reader = static_cast<const uint8_t*>(MapViewOfFile(opened, FILE_MAP_READ, 0, 0, 528));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(std::memcmp(reader + 8, path, sizeof path), 0);
    EXPECT_EQ(MapViewOfFile(opened, FILE_MAP_READ, 0, 0, 529), nullptr);  // past the end
    writer[8] = 'E';
    EXPECT_EQ(reader[8], 'E');  // one memory

    EXPECT_TRUE(UnmapViewOfFile(writer));
    EXPECT_FALSE(UnmapViewOfFile(writer));
    CloseHandle(created);
    EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, L"PLAYER"), 0u);  // gone with its creator
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reader[8], 'E');  // an open view keeps its memory
    UnmapViewOfFile(reader);
    CloseHandle(opened);

    EXPECT_EQ(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, L"Empty"), 0u);
    EXPECT_EQ(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, L"a/b"), 0u);
    EXPECT_EQ(MapViewOfFile(12345, FILE_MAP_READ, 0, 0, 0), nullptr);
    std::filesystem::remove_all(folder);
}
