// A program folder with the store opened and its tables made, and a recorder of the messages
// the core shows, for the core's tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/app_message.h"
#include "core/device_kinds.h"
#include "core/sqlite_helper.h"
#include "suite_common_testing/program_folder.h"

namespace client::test {

class MessageRecorder : public AppMessageSink {
public:
    void ShowMessage(LPCWSTR text, LPCWSTR caption) override {
        texts.push_back(text);
        captions.push_back(caption ? caption : L"");
    }
    std::vector<std::wstring> texts;
    std::vector<std::wstring> captions;
};

// A P2P camera with the settings a tbDevice row holds.
inline std::unique_ptr<CTUTKCamera> Camera(int id, const std::wstring& name, const std::wstring& user,
                                           const std::wstring& password, const std::wstring& host,
                                           int rtspPort) {
    auto camera = std::make_unique<CTUTKCamera>();
    camera->SetID(id);
    camera->SetName(name.c_str());
    camera->SetUser(user.c_str());
    camera->SetPassword(password.c_str());
    camera->SetHost(host.c_str());
    camera->SetRtspPort(rtspPort);
    return camera;
}

class StoreTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        SetAppMessageSink(&messages_);
        ASSERT_TRUE(Db().Open(CSQLiteHelper::DefaultPath()));
        ASSERT_TRUE(CSQLiteHelper::InitTables());
    }
    void TearDown() override {
        Db().Close();
        SetAppMessageSink(nullptr);
        ProgramFolderTest::TearDown();
    }

    static CSQLiteHelper& Db() { return CSQLiteHelper::Database(); }

    // The column "r" of every row of a query, in order.
    static std::vector<std::string> Rows(const char* sql) {
        ZUSqlite3Record record;
        EXPECT_EQ(Db().GetTable(sql, record), 0) << sql;
        std::vector<std::string> rows;
        for (record.MoveFirst(); !record.IsEnd(); record.MoveNext()) rows.emplace_back(record.GetField("r"));
        return rows;
    }

    MessageRecorder messages_;
};

}  // namespace client::test
