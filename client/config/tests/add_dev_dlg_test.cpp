// The add-device dialog against the real registry: its defaults per mode, the type and web-mode
// choices, and the checks of OK, which end it only with values the opener can take.
#include "add_dev_dlg.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/device_kinds.h"
#include "ostrel_resource.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/message_boxes.h"
#include "registry_setup.h"
#include "win_display.h"

namespace {

using px::ui_testing::DialogActions;

// The registry starts with three ids in use, a camera, a server and the server's channel, so that
// the checks of OK have a name and a GUID to collide with.
class AddDevTest : public ::testing::Test {
protected:
    // The headless backend is chosen before any window exists; a failure here ends the test before
    // a dialog can open.
    void SetUp() override {
        ASSERT_TRUE(px::win::SelectDisplayBackend("headless"));
        ASSERT_TRUE(setup_.Opened());
        // A camera "Gate", and a video server "Depot" with a channel "Yard".
        auto* gate = new CTUTKCamera;
        gate->SetID(setup_.registry->NewDeviceId());
        gate->SetName(L"Gate");
        // This host text is what the case "another camera's GUID" types again, so the two strings
        // have to stay equal.
        gate->SetHost(L"GATE-000001-CAM");
        ASSERT_TRUE(setup_.registry->AddDevice(gate));
        auto* depot = new CDVS;
        depot->SetID(setup_.registry->NewDeviceId());
        depot->SetName(L"Depot");
        auto* channel = new CChannel;
        channel->SetID(setup_.registry->NewDeviceId());
        channel->SetName(L"Yard");
        // The channel is linked both ways, as the child's parent and in the server's slot 0,
        // before the server is registered; only the server itself goes to AddDevice.
        channel->SetParent(depot);
        depot->AddChannel(channel, 0);
        ASSERT_TRUE(setup_.registry->AddDevice(depot));
    }

    // Runs a new dialog in `mode`, as the opener does; `use` gets it once it is up and ends it
    // (or has OK end it). The values stay in dlg_ afterwards.
    INT_PTR Run(int mode, const std::function<void(DialogActions&)>& use) {
        // Building the new dialog destroys the one of the previous Run, so a test has to read dlg_
        // before it calls Run again.
        dlg_.emplace(*setup_.registry);
        dlg_->m_nMode = mode;
        px::ui_testing::DialogDriver driver;
        // DoModal does not return until the dialog has ended, so the callback that drives it has
        // to be registered first.
        driver.OnDialogShown(IDD_ADD_DEVICE, use);
        return dlg_->DoModal();
    }
    static std::wstring Caption(const DialogActions& d) {
        // A caption longer than 63 characters would come back cut off; with no caption the zeroed
        // buffer gives an empty string.
        wchar_t text[64] = {};
        ::GetWindowText(d.Dialog(), text, 64);
        return text;
    }
    static int ComboCount(DialogActions& d, int id) {
        return static_cast<int>(::SendMessage(d.Item(id), CB_GETCOUNT, 0, 0));
    }
    // Gives the zero-based entry, or -1 (CB_ERR) when nothing is selected.
    static int ComboSelection(DialogActions& d, int id) {
        return static_cast<int>(::SendMessage(d.Item(id), CB_GETCURSEL, 0, 0));
    }

    // Declared before dlg_ and so destroyed after it, since the dialog is built on this registry.
    devmgmt::test::RegistrySetup setup_;
    std::optional<CAddDev> dlg_;
};

TEST_F(AddDevTest, ACameraStartsFromTheDefaults) {
    EXPECT_EQ(Run(1,
                  [&](DialogActions& d) {
                      EXPECT_EQ(Caption(d), L"添加设备");
                      // The number is read from the registry while the dialog is up instead of
                      // being fixed, so it follows the ids that SetUp has drawn.
                      EXPECT_EQ(d.Text(IDC_ADD_NAME),
                                L"Device " + std::to_wstring(setup_.registry->LastDeviceId()));
                      EXPECT_EQ(d.Text(IDC_ADD_USER), L"admin");
                      EXPECT_EQ(d.Text(IDC_ADD_PASSWORD), L"vorlk");
                      EXPECT_EQ(d.Text(IDC_ADD_RTSP_PORT), L"554");
                      EXPECT_EQ(d.Text(IDC_ADD_TYPE), L"IP Camera");
                      EXPECT_EQ(ComboCount(d, IDC_ADD_CHANNELS), 1);
                      EXPECT_EQ(d.Text(IDC_ADD_TRANSPORT), L"TCP");
                      EXPECT_TRUE(d.IsChecked(IDC_ADD_BY_IP));
                      EXPECT_TRUE(d.IsChecked(IDC_ADD_RELAY_BY_IP));
                      EXPECT_FALSE(d.IsVisible(IDC_ADD_WEB_MODE));
                      // Without the relay tick its whole group is off, the two address choices
                      // included. The device's own domain field is off because the choice by IP is
                      // the one set.
                      for (int id : {IDC_ADD_RELAY_PORT, IDC_ADD_RELAY_IP, IDC_ADD_RELAY_DOMAIN,
                                     IDC_ADD_RELAY_BY_IP, IDC_ADD_RELAY_BY_DOMAIN, IDC_ADD_DOMAIN})
                          EXPECT_FALSE(d.IsEnabled(id)) << id;
                      // The tick has to come first: it is what enables the relay choices clicked
                      // below.
                      d.Click(IDC_ADD_RELAY);
                      EXPECT_TRUE(d.IsEnabled(IDC_ADD_RELAY_PORT));
                      d.Click(IDC_ADD_RELAY_BY_DOMAIN);
                      EXPECT_TRUE(d.IsEnabled(IDC_ADD_RELAY_DOMAIN));
                      EXPECT_FALSE(d.IsEnabled(IDC_ADD_RELAY_IP));
                      d.Click(IDC_ADD_BY_DOMAIN);
                      EXPECT_TRUE(d.IsEnabled(IDC_ADD_DOMAIN));
                      EXPECT_FALSE(d.IsEnabled(IDC_ADD_IP));
                      // OK refuses an empty GUID and one that a registered camera has, so a new
                      // one goes in before the click.
                      d.SetText(IDC_ADD_GUID, L"NEW-000002-CAM");
                      d.Click(IDOK);
                  }),
              IDOK);
    EXPECT_EQ(dlg_->m_nDeviceType, 3);
    EXPECT_EQ(dlg_->m_nChannelCount, 1);
    // Both choices were switched to the domain above, and both give 2.
    EXPECT_EQ(dlg_->m_nHostType, 2);
    EXPECT_EQ(dlg_->m_nRelayHostType, 2);
    EXPECT_TRUE(dlg_->m_bRelayEnabled);
    // Choosing the domain disabled the IP field but left its default value in place.
    EXPECT_EQ(dlg_->m_dwIpAddress, 0xC0A80100u);
    EXPECT_EQ(dlg_->m_strGuid, L"NEW-000002-CAM");
}

// Three runs, one per mode, each ended by Cancel. The members still hold the choices afterwards,
// so they are set as the user selects and not first by OK.
TEST_F(AddDevTest, TheTypeEntryAndTheModesSetTypeChannelsAndPort) {
    Run(1, [&](DialogActions& d) {
        d.SelectComboItem(IDC_ADD_TYPE, 0);
        EXPECT_EQ(ComboCount(d, IDC_ADD_CHANNELS), 4);
        // The last of the four entries is preselected, and its text is padded with a blank to "
        // 4".
        EXPECT_EQ(ComboSelection(d, IDC_ADD_CHANNELS), 3);
        EXPECT_EQ(d.Text(IDC_ADD_CHANNELS), L" 4");
        // Entry 1 is the second one and stands for 2 channels, as checked after the run.
        d.SelectComboItem(IDC_ADD_CHANNELS, 1);
        d.End(IDCANCEL);
    });
    EXPECT_EQ(dlg_->m_nDeviceType, 1);
    EXPECT_EQ(dlg_->m_nChannelCount, 2);

    Run(2, [&](DialogActions& d) {
        EXPECT_EQ(Caption(d), L"添加服务器");
        EXPECT_EQ(d.Text(IDC_ADD_TYPE), L"RTSP Server");
        EXPECT_FALSE(d.IsVisible(IDC_ADD_CHANNELS));
        d.End(IDCANCEL);
    });
    EXPECT_EQ(dlg_->m_nDeviceType, 4);

    Run(3, [&](DialogActions& d) {
        EXPECT_EQ(Caption(d), L"...添加NVR");
        EXPECT_EQ(d.Text(IDC_ADD_PORT_LABEL), L".......http 端口");
        EXPECT_EQ(d.Text(IDC_ADD_RTSP_PORT), L"80");
        ASSERT_TRUE(d.IsVisible(IDC_ADD_WEB_MODE));
        // Each change of the web mode rewrites the port: 80 to 443, back to 80, and to 443 again.
        d.SelectComboItem(IDC_ADD_WEB_MODE, L"HTTPS");
        EXPECT_EQ(d.Text(IDC_ADD_RTSP_PORT), L"443");
        d.SelectComboItem(IDC_ADD_WEB_MODE, L"HTTP");
        EXPECT_EQ(d.Text(IDC_ADD_RTSP_PORT), L"80");
        // Ending on HTTPS makes the stored mode 1, which a dialog left on HTTP would not show.
        d.SelectComboItem(IDC_ADD_WEB_MODE, L"HTTPS");
        d.End(IDCANCEL);
    });
    EXPECT_EQ(dlg_->m_nDeviceType, 5);
    EXPECT_EQ(dlg_->m_nWebConnectMode, 1);
}

// Each case spoils or varies one field of an otherwise acceptable dialog. Together they show that
// names are compared with their letter case and against devices, not channels, and that port 0 is
// refused for RTSP but taken for the relay.
TEST_F(AddDevTest, OkTakesOnlyValuesTheOpenerCanUse) {
    // 128 one-byte characters, one more than the 127 bytes allowed.
    const std::wstring longGuid(128, L'g');
    const struct {
        const char* name;
        int editId;  // the edit given `text`
        std::wstring text;
        std::wstring message;  // empty: accepted
        int focus;             // the edit focused after the refusal
    } cases[] = {
        {"a name of blanks", IDC_ADD_NAME, L"   ", L"名称不能为空", IDC_ADD_NAME},
        {"a number sign", IDC_ADD_NAME, L"Gate #2", L"非法字符 #", IDC_ADD_NAME},
        {"a user with a full stop", IDC_ADD_USER, L"a.b", L"非法字符 .", IDC_ADD_USER},
        {"a password with a blank", IDC_ADD_PASSWORD, L"a b", L"非法字符  ", IDC_ADD_PASSWORD},
        {"a password with plus and slash", IDC_ADD_PASSWORD, L"a+b/c", L"", 0},
        {"another device's name", IDC_ADD_NAME, L"Gate", L"此设备名称已存在", IDC_ADD_NAME},
        {"a name differing in case", IDC_ADD_NAME, L"gate", L"", 0},
        {"a channel's name", IDC_ADD_NAME, L"Yard", L"", 0},
        {"SQL in the name", IDC_ADD_NAME, L"x;--drop", L"", 0},
        {"an empty GUID", IDC_ADD_GUID, L"", L"设备GUID不能为空", IDC_ADD_GUID},
        {"a GUID over 127 bytes", IDC_ADD_GUID, longGuid, L"设备GUID太长", IDC_ADD_GUID},
        {"another camera's GUID", IDC_ADD_GUID, L"GATE-000001-CAM", L"此设备GUID已被其他设备使用",
         IDC_ADD_GUID},
        {"RTSP port 0", IDC_ADD_RTSP_PORT, L"0", L"Please enter an integer between 1 and 65535.",
         IDC_ADD_RTSP_PORT},
        {"RTSP port 65536", IDC_ADD_RTSP_PORT, L"65536", L"Please enter an integer between 1 and 65535.",
         IDC_ADD_RTSP_PORT},
        {"no RTSP port", IDC_ADD_RTSP_PORT, L"", L"Please enter an integer.", IDC_ADD_RTSP_PORT},
        {"relay port 0", IDC_ADD_RELAY_PORT, L"0", L"", 0},
        {"relay port 65536", IDC_ADD_RELAY_PORT, L"65536", L"Please enter an integer between 0 and 65535.",
         IDC_ADD_RELAY_PORT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new script for every case, so the count of boxes below belongs to this case alone.
        px::ui_testing::MessageBoxScript boxes;
        // The box comes up inside the click on OK, so its answer has to be in place before the
        // dialog runs.
        if (!c.message.empty()) boxes.Answer(c.message, IDOK);
        const INT_PTR result = Run(1, [&](DialogActions& d) {
            d.SetText(IDC_ADD_NAME, L"  New camera  ");
            d.SetText(IDC_ADD_GUID, L"NEW-000002-CAM");
            d.Click(IDC_ADD_RELAY);  // the relay port is editable
            // The text under test goes in last and replaces the good value when both are meant for
            // the same edit.
            d.SetText(c.editId, c.text);
            d.Click(IDOK);
            // An accepted OK has already ended the dialog, so its controls are not touched any
            // more.
            if (c.message.empty()) return;
            EXPECT_EQ(::GetFocus(), d.Item(c.focus));
            // A refusal leaves the dialog open; without this DoModal would not return.
            d.End(IDCANCEL);
        });
        EXPECT_EQ(result, c.message.empty() ? IDOK : IDCANCEL);
        // Stops the test on a wrong count, because the first box is read by index next.
        ASSERT_EQ(boxes.Boxes().size(), c.message.empty() ? 0u : 1u);
        if (!c.message.empty()) {
            EXPECT_EQ(boxes.Boxes()[0].text, c.message);
        } else if (c.editId != IDC_ADD_NAME) {
            // The cases that edit the name have replaced the padded one, so trimming is checked in
            // the others.
            EXPECT_EQ(dlg_->m_strName, L"New camera") << "trimmed";
        }
    }
}

}  // namespace
