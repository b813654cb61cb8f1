#include "core/autorun.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "desktop_bridges.h"
#include "fileapi.h"
#include "px_base_testing/temp_tree.h"
#include "registry.h"
#include "suite_common_testing/program_folder.h"

namespace {

namespace fs = std::filesystem;

// The autostart value as the desktop sees it: an entry in $XDG_CONFIG_HOME/autostart naming the
// program, which comes with the value and goes with it.
TEST(AutoRun, TheAutostartEntryComesAndGoesWithTheValue) {
    px::test::TempTree config;
    px::test::ScopedEnv configHome("XDG_CONFIG_HOME", config.Root().string());
    client::test::ProgramFolder folder;
    wchar_t self[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileName(0, self, MAX_PATH), 0u);
    const fs::path program = px::NativePath(self);
    folder.Write(program.filename().string(), "#!/bin/sh\n");
    fs::permissions(program, fs::perms::owner_all);
    px::InstallDesktopBridges([](int) { return std::vector<uint8_t>(); });

    const fs::path entry = config / "autostart" / "surveillance-suite-surveillance.desktop";
    EXPECT_FALSE(IsAutoRunSet());
    SetAutoRun();
    ASSERT_TRUE(fs::exists(entry));
    EXPECT_TRUE(IsAutoRunSet()) << "the setting at the next start";
    std::ifstream in(entry);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("\nExec=" + program.string() + "\n"), std::string::npos) << text;

    RemoveAutoRun();
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(IsAutoRunSet());
    RemoveAutoRun();  // nothing left to delete
    px::SetRegistryObserver(nullptr);
}

}  // namespace
