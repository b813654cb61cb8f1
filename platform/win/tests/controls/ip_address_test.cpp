// IP address controls: the address by message, typing with fields moving on, clamping,
// Backspace across fields, EN_CHANGE and IPN_FIELDCHANGED, and the picture.
#include "control_test.h"

using namespace px::win::test;

namespace {

class IpTest : public ControlTest {
protected:
    HWND MakeIp() { return Control(WC_IPADDRESS, L"", WS_BORDER | WS_TABSTOP, 10, 10, 140, 22, 1074); }
    // The message returns how many fields hold a number, while the packed address comes back
    // through lParam. A caller that cares about the address alone leaves out filled.
    static DWORD Address(HWND ip, int* filled = nullptr) {
        DWORD address = 0;
        const int n =
            static_cast<int>(SendMessage(ip, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address)));
        if (filled) *filled = n;
        return address;
    }
};

TEST_F(IpTest, AddressesByMessage) {
    HWND ip = MakeIp();
    EXPECT_TRUE(SendMessage(ip, IPM_ISBLANK, 0, 0));
    // Starting at -1 makes sure the 0 checked below was written by the control's answer.
    int filled = -1;
    EXPECT_EQ(Address(ip, &filled), 0u);
    EXPECT_EQ(filled, 0);
    ClearRecords();
    SendMessage(ip, IPM_SETADDRESS, 0, MAKEIPADDRESS(192, 168, 1, 64));
    EXPECT_EQ(Address(ip, &filled), static_cast<DWORD>(MAKEIPADDRESS(192, 168, 1, 64)));
    EXPECT_EQ(filled, 4);
    EXPECT_GT(CommandCount(EN_CHANGE), 0);
    EXPECT_FALSE(SendMessage(ip, IPM_ISBLANK, 0, 0));
    SendMessage(ip, IPM_CLEARADDRESS, 0, 0);
    EXPECT_TRUE(SendMessage(ip, IPM_ISBLANK, 0, 0));
    // The fields are numbered 0 to 3, so 4 is the first index to be refused.
    EXPECT_FALSE(SendMessage(ip, IPM_SETRANGE, 4, MAKEIPRANGE(1, 2)));
}

TEST_F(IpTest, TypingFillsTheFieldsInTurn) {
    // In "300.7" the third digit clamps 300 to 255 and moves on. The dot then meets an empty field
    // and stays, so 7 lands in the second field. In "12.34" two Backspaces empty the second field
    // and the third just steps back, leaving 12 for the 5 to make 125.
    const struct {
        const wchar_t* typed;
        DWORD address;
        int filled;
    } cases[] = {
        {L"192168001064", static_cast<DWORD>(MAKEIPADDRESS(192, 168, 1, 64)), 4},  // third digits move on
        {L"10.0.0.1", static_cast<DWORD>(MAKEIPADDRESS(10, 0, 0, 1)), 4},          // dots move on
        {L"300.7", static_cast<DWORD>(MAKEIPADDRESS(255, 7, 0, 0)), 2},            // too large: the top
        {L"1..2", static_cast<DWORD>(MAKEIPADDRESS(1, 2, 0, 0)), 2},  // a dot on an empty field stays
        {L"12.34\b\b\b5", static_cast<DWORD>(MAKEIPADDRESS(125, 0, 0, 0)), 1},  // Backspace goes back a field
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.typed)));
        // Each case needs a new control, because the text expects blank fields and the caret in
        // the first one.
        HWND ip = MakeIp();
        SetFocus(ip);
        ClearRecords();
        Type(c.typed);
        int filled = -1;
        EXPECT_EQ(Address(ip, &filled), c.address);
        EXPECT_EQ(filled, c.filled);
        EXPECT_GT(CommandCount(EN_CHANGE), 0);
        DestroyWindow(ip);
    }
}

TEST_F(IpTest, LeavingATypedFieldReportsIt) {
    HWND ip = MakeIp();
    SetFocus(ip);
    ClearRecords();
    Type(L"172.");
    const auto changed = NotificationsOf(IPN_FIELDCHANGED);
    // The third digit already leaves the first field. The dot finds the second one empty and adds
    // no second report.
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].field, 0);
    EXPECT_EQ(changed[0].value, 172);
    Press(VK_RIGHT);  // nothing typed in the second field
    EXPECT_EQ(NotificationsOf(IPN_FIELDCHANGED).size(), 1u);
    SendMessage(ip, IPM_SETFOCUS, 3, 0);
    Type(L"9");
    // Taking the focus out of the control counts as leaving the last field, so the typed 9 is
    // reported now.
    SetFocus(parent_);
    ASSERT_EQ(NotificationsOf(IPN_FIELDCHANGED).size(), 2u);
    EXPECT_EQ(NotificationsOf(IPN_FIELDCHANGED)[1].field, 3);
}

TEST_F(IpTest, Picture) {
    HWND ip = MakeIp();
    SendMessage(ip, IPM_SETADDRESS, 0, MAKEIPADDRESS(10, 0, 12, 255));
    Pump();
    RECT text = ClientInWindow(ip);
    // The rectangle for the text is shrunk by three pixels at the top and bottom but keeps its
    // full width.
    InflateRect(&text, 0, -3);
    ExpectGolden(ip, "ip_address", {text});
}

}  // namespace
