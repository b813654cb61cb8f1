// The login window as the start-up, a new login and the leaving of the program show it: what it
// accepts in each mode and what it writes, the coupled boxes, the auto login, the shape it takes
// from its background and the blinking of its errors, and what it does with pictures it cannot
// use.
#include "login_dlg.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codepage.h"
#include "common/language.h"
#include "core/sqlite_helper.h"
#include "ostrel_resource.h"
#include "px_ui_testing/dialog_driver.h"
#include "px_ui_testing/message_boxes.h"
#include "px_ui_testing/pixel_checks.h"
#include "px_ui_testing/pump.h"
#include "shell_fixture.h"
#include "winclock.h"

namespace {

using px::ui_testing::DialogActions;

// A 24-bit bitmap file of one colour.
std::string BitmapFile(int width, int height, uint8_t red) {
    // Rows of a bitmap are padded to a multiple of four bytes: a width of 520 gives 1560 with no
    // padding, a width of 1 gives 3 rounded up to 4.
    const int stride = (width * 3 + 3) / 4 * 4;
    const uint32_t pixelBytes = static_cast<uint32_t>(stride) * static_cast<uint32_t>(height);
    std::string file;
    // Appends the lowest `bytes` bytes of `value`, low byte first, which is the order bitmap
    // headers use whatever the host's own byte order is.
    const auto put = [&file](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) file += static_cast<char>(value >> (8 * i));
    };
    file += "BM";
    // The pixels start after a 14-byte file header and a 40-byte info header. For 520 by 380 the
    // file size is 54 + 1560 * 380 = 592854.
    put(54 + pixelBytes, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(static_cast<uint32_t>(width), 4);
    put(static_cast<uint32_t>(height), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(pixelBytes, 4);
    file.append(16, '\0');  // resolution and palette counts
    for (int y = 0; y < height; ++y) {
        // A 24-bit pixel is stored blue, green, red, so the parameter goes last.
        for (int x = 0; x < width; ++x) file += std::string{'\x40', '\x40', static_cast<char>(red)};
        file.append(static_cast<size_t>(stride - width * 3), '\0');
    }
    return file;
}

// Tests run the login through Show, which keeps its outcome in last_, or call DoModal themselves
// when nobody is to act. Time comes from clock_, so the blinking moves on only when a test
// advances it.
class LoginTest : public shell::test::ShellTest {
protected:
    void SetUp() override {
        // The base set-up opens the database and creates its tables, so it has to run before a
        // user can be added.
        ShellTest::SetUp();
        ASSERT_TRUE(CSQLiteHelper::AddUser(L"operator", L"pw", kRightsAlwaysGranted | kRightExit));
    }

    // Shows the login in `mode`; `act` gets it once it is up.
    INT_PTR Show(int mode, const std::function<void(DialogActions&, CLogin&)>& act) {
        CLogin login(nullptr, mode, session_);
        dialog_ = &login;
        px::ui_testing::DialogDriver driver;
        driver.OnDialogShown(IDD_LOGIN, [&](DialogActions& d) { act(d, login); });
        const INT_PTR result = login.DoModal();
        // The login is a local of this call, so what the tests check afterwards is copied out
        // before it is destroyed. This happens for a cancelled login too.
        last_ = {login.m_strUser, login.m_nUserAuth, login.m_nStoredRights, login.m_bAutoLogout};
        dialog_ = nullptr;
        return result;
    }
    static void Type(DialogActions& d, const wchar_t* user, const wchar_t* password) {
        d.SetText(IDC_LOGIN_USER, user);
        d.SetText(IDC_LOGIN_PASSWORD, password);
    }
    std::string Remembered() { return folder_.Read("Data/config.ini"); }
    static SIZE WindowSize(HWND window) {
        RECT rect;
        ::GetWindowRect(window, &rect);
        return {rect.right - rect.left, rect.bottom - rect.top};
    }

    struct Result {
        CString user;
        UserRights rights = 0, stored = 0;
        // Starts as TRUE so that a test expecting FALSE sees a value that Show really copied from
        // the dialog.
        BOOL autoLogout = TRUE;
    } last_;
    CLogin* dialog_ = nullptr;
    px::VirtualClock clock_;
    px::ScopedClock scopedClock_{clock_};
};

TEST_F(LoginTest, EachModeChecksItsUsersAndStaysOpenOnAnError) {
    // The verify mode accepts only the session's own user. With the operator logged in, even the
    // administrator's correct name and password are answered with the wrong-name error.
    session_.LogIn(L"operator", L"pw", kRightsAlwaysGranted | kRightExit);
    // An `error` of 0 marks a login that is accepted; `rights` is compared only for those. The
    // names and passwords that differ in case alone show that both are compared exactly.
    const struct {
        int mode;
        const wchar_t* user;
        const wchar_t* password;
        UINT error;
        UserRights rights;
    } cases[] = {
        {kLoginStartUp, L"admin", L"vorlk", 0, 0},
        {kLoginStartUp, L"Admin", L"vorlk", IDS_UNKNOWN_USER, 0},
        {kLoginStartUp, L"admin", L"Vorlk", IDS_WRONG_PASSWORD, 0},
        {kLoginAgain, L"operator", L"pw", 0, kRightsAlwaysGranted | kRightExit},
        {kLoginAgain, L"nobody", L"pw", IDS_UNKNOWN_USER, 0},
        {kLoginVerifyUser, L"admin", L"vorlk", IDS_WRONG_USER_NAME, 0},
        {kLoginVerifyUser, L"operator", L"PW", IDS_WRONG_PASSWORD, 0},
        {kLoginVerifyUser, L"operator", L"pw", 0, kRightsAlwaysGranted | kRightExit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << ": " << px::ToUtf8(c.user) << " / " << px::ToUtf8(c.password));
        // Emptied for each case, so that a remember-me section found afterwards was written by
        // this login and not by an earlier one.
        folder_.Write("Data/config.ini", "");
        const INT_PTR result = Show(c.mode, [&](DialogActions& d, CLogin& login) {
            Type(d, c.user, c.password);
            d.Click(IDOK);
            // An accepted login has no error to look at and closes by itself, so only the refused
            // ones go on to Cancel.
            if (!c.error) return;
            EXPECT_EQ(login.ErrorText().Str(), BuiltIn(c.error));
            EXPECT_TRUE(::IsWindowVisible(d.Dialog())) << "the error is shown in the window, which stays";
            d.Click(IDCANCEL);
        });
        EXPECT_EQ(result, c.error ? IDCANCEL : IDOK);
        if (c.error) continue;
        EXPECT_EQ(last_.user, CString(c.user));
        EXPECT_EQ(last_.rights, c.rights) << "0 for the super administrator";
        const bool written = Remembered().find("[REMEMBERME]") != std::string::npos;
        EXPECT_EQ(written, c.mode != kLoginVerifyUser) << "only a login remembers itself";
    }
    // Reads what the last Show left behind, so the accepted operator login has to stay the last of
    // the cases.
    EXPECT_EQ(last_.stored, kRightsAlwaysGranted | kRightExit);
}

TEST_F(LoginTest, RememberMeAndAutoLoginGoTogether) {
    Show(kLoginStartUp, [](DialogActions& d, CLogin&) {
        d.SetCheck(IDC_LOGIN_AUTO_LOGIN, true);
        EXPECT_TRUE(d.IsChecked(IDC_LOGIN_REMEMBER_ME)) << "auto login needs the remembered password";
        d.SetCheck(IDC_LOGIN_REMEMBER_ME, false);
        EXPECT_FALSE(d.IsChecked(IDC_LOGIN_AUTO_LOGIN));
        // Auto login was cleared together with remember me just above; ticking remember me again
        // must not bring it back.
        d.SetCheck(IDC_LOGIN_REMEMBER_ME, true);
        EXPECT_FALSE(d.IsChecked(IDC_LOGIN_AUTO_LOGIN)) << "remember me alone keeps auto login off";
        Type(d, L"admin", L"vorlk");
        d.SetCheck(IDC_LOGIN_AUTO_LOGOUT, false);
        d.Click(IDOK);
    });
    EXPECT_FALSE(last_.autoLogout);
    // Reads the file back through the program's own loader, so the password is compared as the
    // next login would receive it.
    RememberedLogin written = LoadRememberMe(ProgramConfigIni(), kLoginStartUp);
    EXPECT_TRUE(written.rememberMe);
    EXPECT_FALSE(written.autoLogin);
    EXPECT_EQ(written.password, CString(L"vorlk"));

    // The next login without remember me takes the password off the disk.
    Show(kLoginStartUp, [](DialogActions& d, CLogin&) {
        EXPECT_EQ(d.Text(IDC_LOGIN_PASSWORD), L"vorlk") << "the remembered password is filled in";
        d.SetCheck(IDC_LOGIN_REMEMBER_ME, false);
        // Nothing is typed here: OK goes with the user and password that were filled in from the
        // file.
        d.Click(IDOK);
    });
    // Looks at the raw text of the file, since the key itself has to be gone and not just ignored
    // by the loader.
    EXPECT_EQ(Remembered().find("password="), std::string::npos);
}

TEST_F(LoginTest, ARememberedAutoLoginLogsInWithoutInputOnlyAtStartUp) {
    RememberedLogin remembered;
    remembered.user = L"admin";
    remembered.password = L"vorlk";
    remembered.rememberMe = remembered.autoLogin = TRUE;
    ASSERT_TRUE(SaveRememberMe(ProgramConfigIni(), remembered));
    CLogin login(nullptr, kLoginStartUp, session_);
    // This driver has no handler for the login, so nothing clicks OK: the IDOK below can come only
    // from the automatic login.
    px::ui_testing::DialogDriver noInput;
    EXPECT_EQ(login.DoModal(), IDOK);
    EXPECT_EQ(login.m_strUser, CString(L"admin"));

    // A new login from the main window waits for the operator.
    EXPECT_EQ(Show(kLoginAgain,
                   [](DialogActions& d, CLogin&) {
                       EXPECT_TRUE(d.IsEnabled(IDOK));
                       d.Click(IDCANCEL);
                   }),
              IDCANCEL);

    // A stored password that no longer fits leaves the window open and usable.
    remembered.password = L"old";
    // Only the password has changed; both flags are still set, so the start-up tries the automatic
    // login again and is refused.
    ASSERT_TRUE(SaveRememberMe(ProgramConfigIni(), remembered));
    EXPECT_EQ(Show(kLoginStartUp,
                   [](DialogActions& d, CLogin& login) {
                       // The error is there before the handler does anything, which shows that it
                       // comes from the automatic attempt.
                       EXPECT_EQ(login.ErrorText().Str(), BuiltIn(IDS_WRONG_PASSWORD));
                       for (const int id : {IDC_LOGIN_REMEMBER_ME, IDC_LOGIN_AUTO_LOGIN, IDOK, IDCANCEL})
                           EXPECT_TRUE(d.IsEnabled(id)) << id;
                       d.Click(IDCANCEL);
                   }),
              IDCANCEL);
}

TEST_F(LoginTest, TheWindowTakesItsBackgroundsShapeAndItsErrorBlinks) {
    InstallSkin();
    Show(kLoginStartUp, [&](DialogActions& d, CLogin& login) {
        const HWND window = d.Dialog();
        const SIZE size = WindowSize(window);
        // One pixel more each way than the picture: a background of 520 by 380 gives a window of
        // 521 by 381.
        EXPECT_EQ(size.cx, 521);
        EXPECT_EQ(size.cy, 381);
        HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
        // GetWindowRgn copies into a region that must already exist, and returns ERROR when the
        // window has no shape.
        ASSERT_NE(::GetWindowRgn(window, shape), ERROR);
        // The picture's four corners are cut out, and the cut is over by 14 pixels along the top
        // and left edges. The column at 520 and the row at 380 lie beyond the picture and belong
        // to the window, so {520, 0} is inside although {519, 0} is not.
        const struct {
            POINT at;
            bool inside;
        } points[] = {{{0, 0}, false},     {{519, 0}, false}, {{0, 379}, false},
                      {{519, 379}, false}, {{14, 0}, true},   {{0, 14}, true},
                      {{260, 190}, true},  {{520, 0}, true},  {{260, 380}, true}};
        for (const auto& p : points)
            EXPECT_EQ(::PtInRegion(shape, p.at.x, p.at.y) != FALSE, p.inside) << p.at.x << "," << p.at.y;
        ::DeleteObject(shape);

        Type(d, L"admin", L"wrong");
        d.Click(IDOK);
        const RECT errorArea{200, 325, 500, 350};
        const auto shows = [&](COLORREF colour) {
            // Pending timers and paints are handled first, so that the pixels show the state after
            // the last clock step.
            px::ui_testing::PumpUntilIdle();
            RECT client{};
            ::GetClientRect(window, &client);
            POINT origin{0, 0};
            ::ClientToScreen(window, &origin);
            RECT windowRect;
            ::GetWindowRect(window, &windowRect);
            // The area is given in client coordinates while WindowPixels is asked in window
            // coordinates, so it is moved by the offset of the client area within the window.
            RECT area = errorArea;
            ::OffsetRect(&area, origin.x - windowRect.left, origin.y - windowRect.top);
            return px::ui_testing::WindowPixels(window, area).Count(colour) > 0;
        };
        const COLORREF odd = RGB(184, 150, 230), even = RGB(255, 60, 60);
        EXPECT_EQ(login.BlinkTicks(), CLogin::kBlinkTicks);
        EXPECT_TRUE(shows(odd));
        EXPECT_FALSE(shows(even));
        clock_.Advance(CLogin::kBlinkPeriodMs);
        EXPECT_TRUE(shows(even));
        EXPECT_FALSE(shows(odd));
        // One period has already passed, and this loop adds kBlinkTicks + 2 more. That is three
        // past the end of the blinking, so a counter that ran below 0 or a colour that kept
        // changing would show.
        for (int tick = 1; tick < CLogin::kBlinkTicks + 3; ++tick) {
            clock_.Advance(CLogin::kBlinkPeriodMs);
            // Pumped after each period so that every tick is handled before the clock moves on.
            px::ui_testing::PumpUntilIdle();
        }
        EXPECT_TRUE(shows(even)) << "the blinking ends on the error's own colour";
        EXPECT_EQ(login.BlinkTicks(), 0);
        d.Click(IDCANCEL);
    });
}

TEST_F(LoginTest, BackgroundsItCannotUseLeaveTheWindowAsDesigned) {
    // Serves twice: its first 4000 of 592854 bytes are the truncated case, with whole headers but
    // most pixels gone, and the full file is the usable picture at the end.
    const std::string good = BitmapFile(520, 380, 0x80);
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"missing", ""},
        {"truncated", good.substr(0, 4000)},
        {"one pixel", BitmapFile(1, 1, 0xFF)},
        {"larger than the screen", BitmapFile(2100, 1300, 0xFF)},
        {"not a bitmap", "GIF89a not a bitmap at all"},
    };
    SIZE designed{};
    // Measures the window before this test has written any background; each case below has to come
    // out at the same size.
    Show(kLoginStartUp, [&](DialogActions& d, CLogin&) {
        designed = WindowSize(d.Dialog());
        d.Click(IDCANCEL);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder_.Write("Data/login.bmp", c.file);
        Show(kLoginStartUp, [&](DialogActions& d, CLogin&) {
            const SIZE size = WindowSize(d.Dialog());
            EXPECT_EQ(size.cx, designed.cx);
            EXPECT_EQ(size.cy, designed.cy);
            HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
            EXPECT_EQ(::GetWindowRgn(d.Dialog(), shape), ERROR) << "no shape";
            ::DeleteObject(shape);
            EXPECT_TRUE(d.IsVisible(IDOK));
            d.Click(IDCANCEL);
        });
    }
    // A usable picture of the right size: taken, though it cuts nothing out.
    folder_.Write("Data/login.bmp", good);
    // A width of 521 is the picture's 520 plus one, which shows that the background was used this
    // time.
    Show(kLoginStartUp, [&](DialogActions& d, CLogin&) {
        EXPECT_EQ(WindowSize(d.Dialog()).cx, 521);
        d.Click(IDCANCEL);
    });
}

TEST_F(LoginTest, LeavingTheProgramAsksWhoYouAreWithItsOwnLook) {
    InstallSkin();
    session_.LogIn(L"admin", L"vorlk", kSuperAdministrator);
    Show(kLoginVerifyUser, [](DialogActions& d, CLogin&) {
        wchar_t caption[32] = {};
        ::GetWindowText(d.Dialog(), caption, 32);
        EXPECT_EQ(std::wstring(caption), BuiltIn(IDS_LOG_EXIT));
        EXPECT_EQ(d.Text(IDOK), BuiltIn(IDS_LOG_EXIT));
        for (const int id : {IDC_LOGIN_REMEMBER_ME, IDC_LOGIN_AUTO_LOGIN, IDC_LOGIN_AUTO_LOGOUT})
            EXPECT_FALSE(d.IsVisible(id)) << id;
        EXPECT_EQ(::GetFocus(), d.Item(IDCANCEL)) << "a stray Enter does not leave";
        // The button types are numbers within the style's low bits and not separate flags, so they
        // are masked and compared as a whole.
        EXPECT_EQ(::GetWindowLong(d.Item(IDOK), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW)
            << "the leave button's picture";
        d.Click(IDCANCEL);
    });
}

TEST_F(LoginTest, AUserTableThatCannotBeReadEndsTheLogin) {
    // Closed before the dialog starts, so reading the users fails at its start-up. TearDown calls
    // Close once more on the closed database.
    CSQLiteHelper::Database().Close();
    px::ui_testing::MessageBoxScript boxes;
    boxes.AnswerString(IDS_DATABASE_READ_FAILED, IDOK);
    CLogin login(nullptr, kLoginStartUp, session_);
    px::ui_testing::DialogDriver noInput;
    // The result is 0, which is neither IDOK nor IDCANCEL, so a caller can tell this failure from
    // a login that was cancelled. No handler acts here; the only answer given is the one to the
    // message box.
    EXPECT_EQ(login.DoModal(), 0);
}

}  // namespace
