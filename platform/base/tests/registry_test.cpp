/*
 * Runs registry calls against a store file in a temporary folder and checks what comes back
 * through fresh handles, through the raw file and through the observer. The fixture points
 * XDG_CONFIG_HOME at its own tree before each test, so the calls have to come after SetUp. Each
 * test writes through one handle, closes it and opens the key again, often spelled in another
 * case, so that a pass depends on the stored key and not on the handle that wrote it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "px_base_testing/temp_tree.h"
#include "registry.h"

namespace {

class Registry : public ::testing::Test {
protected:
    // Remembers the caller's variable, then replaces it, so the store lands under the test's tree.
    // A variable that is unset leaves saved_ empty.
    void SetUp() override {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old;
        ::setenv("XDG_CONFIG_HOME", tree_.Root().c_str(), 1);
    }
    // The observer goes first because a test may have installed a lambda that refers to its own
    // local variables, which are gone by now. An empty saved_ means unset, so the variable is
    // removed rather than set to "".
    void TearDown() override {
        px::SetRegistryObserver(nullptr);
        if (saved_.empty())
            ::unsetenv("XDG_CONFIG_HOME");
        else
            ::setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    }

    // The length is in bytes and counts the terminating zero: "y" is passed as 2 * sizeof(wchar_t)
    // bytes. A null name is passed on as it is and addresses the key's default value.
    static LONG SetText(HKEY key, const wchar_t* name, const std::wstring& text) {
        return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }

    px::test::TempTree tree_;
    std::string saved_;
    const wchar_t* run_ = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
};

TEST_F(Registry, StringValuesFollowTheQueryProtocol) {
    HKEY key = 0;
    // Opening does not create: this has to run before the create call below, while the store has
    // no such key.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, run_, 0, KEY_SET_VALUE, &key), ERROR_FILE_NOT_FOUND);
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, run_, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    const std::wstring path = L"C:\\Ostrel.exe";
    ASSERT_EQ(SetText(key, L"Surveillance", path), ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

    // Another handle, other spelling: the same key and value.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software\\MICROSOFT\\windows\\CurrentVersion\\run", 0,
                            KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    // 13 characters and the terminator make 14 * sizeof(wchar_t) bytes, the size each query below
    // has to report.
    const DWORD needed = static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t));
    DWORD type = 0, size = 0;
    // With no buffer the query still succeeds and gives type and size, which is how a caller
    // learns how much to allocate.
    EXPECT_EQ(RegQueryValueExW(key, L"SURVEILLANCE", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, needed);
    wchar_t small[4];
    size = sizeof small;
    // Four characters cannot hold fourteen. The call fails, but size is overwritten with the full
    // need, so it must be set again before the next query.
    EXPECT_EQ(RegQueryValueExW(key, L"Surveillance", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, needed);
    wchar_t text[64];
    size = sizeof text;
    EXPECT_EQ(RegQueryValueExW(key, L"Surveillance", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(text), path);
    EXPECT_EQ(size, needed);

    EXPECT_EQ(RegDeleteValueW(key, L"surveillance"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(key, L"Surveillance", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(key, L"Surveillance"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);

    // The key outlives its last value: creating it again reports an existing key.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, run_, 0, nullptr, 0, KEY_READ, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    EXPECT_EQ(SetText(key, L"x", L"y"), ERROR_ACCESS_DENIED);  // opened for reading only
    RegCloseKey(key);
}

TEST_F(Registry, EveryKindOfDataSurvivesTheFile) {
    HKEY key = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\OSTREL\\OSTREL\\Bar \"1\"", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD number = 0xDEADBEEF;
    // Bytes that could upset a text file: zero, a quote (0x22), a backslash (0x5C), a line feed
    // (0x0A) and 0xFF, which is not valid UTF-8.
    const std::vector<BYTE> blob = {0, 1, 0x22, 0x5C, 0x0A, 0xFF};
    const std::wstring tricky = L"line1\nline2 \"quoted\" \\back\\ 宋体";
    ASSERT_EQ(
        RegSetValueExW(key, L"count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, L"blob", 0, REG_BINARY, blob.data(), static_cast<DWORD>(blob.size())),
              ERROR_SUCCESS);
    // The name holds quotes and equal signs, so the stored line cannot be split at the first "="
    // it contains.
    ASSERT_EQ(SetText(key, L"name = \"with\" = signs", tricky), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, L"unterminated", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"ab"),
                             2 * sizeof(wchar_t)),
              ERROR_SUCCESS);
    RegCloseKey(key);

    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\OSTREL\\OSTREL\\bar \"1\"", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0, read = 0, size = sizeof read;
    EXPECT_EQ(RegQueryValueExW(key, L"COUNT", nullptr, &type, reinterpret_cast<BYTE*>(&read), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(read, number);
    BYTE bytes[16];
    size = sizeof bytes;
    EXPECT_EQ(RegQueryValueExW(key, L"blob", nullptr, &type, bytes, &size), ERROR_SUCCESS);
    // The vector is built from the returned size, so a wrong length fails here as well as a wrong
    // byte.
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + size), blob);
    wchar_t text[64];
    size = sizeof text;
    EXPECT_EQ(RegQueryValueExW(key, L"name = \"with\" = signs", nullptr, &type, reinterpret_cast<BYTE*>(text),
                               &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(text), tricky);
    size = sizeof text;
    EXPECT_EQ(RegQueryValueExW(key, L"unterminated", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 2 * sizeof(wchar_t));  // the bytes as they were given, no terminator added
    RegCloseKey(key);

    const std::string file = tree_.Read("surveillance-suite/registry");
    EXPECT_NE(file.find("宋体"), std::string::npos);  // readable text, not a dump
}

TEST_F(Registry, FileAssociationUsesDefaultValuesAndTellsTheObserver) {
    std::vector<std::wstring> told;
    // The lambda holds told by reference; TearDown removes it before another test can write.
    px::SetRegistryObserver([&](const std::wstring& keyPath, const std::wstring& valueName) {
        told.push_back(keyPath + L"|" + valueName);
    });
    for (const wchar_t* sub : {L".h265", L".h265\\shell\\open\\command"}) {
        HKEY key = 0;
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CLASSES_ROOT, sub, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        // A null name sets the default value, which the observer sees as an empty name; hence
        // nothing follows the "|" below.
        ASSERT_EQ(SetText(key, nullptr, L"**"), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // Exactly two entries, in the order of the writes: creating the keys told the observer
    // nothing.
    EXPECT_EQ(told, (std::vector<std::wstring>{L"HKEY_CLASSES_ROOT\\.h265|",
                                               L"HKEY_CLASSES_ROOT\\.h265\\shell\\open\\command|"}));

    HKEY key = 0;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L".H265", 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    wchar_t text[8];
    DWORD size = sizeof text;
    // An empty name reads the same default value that was set through a null one.
    EXPECT_EQ(RegQueryValueExW(key, L"", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(text), L"**");
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L".h265\\shell", 0, KEY_READ, &key),
              ERROR_SUCCESS);  // created on the way
    RegCloseKey(key);
    EXPECT_EQ(RegOpenKeyExW(12345, L"x", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
}

}  // namespace
