/*
 * Checks the textual form of a service list from both ends: lists are encoded with
 * P2P_MakeInitString and read back with DecodeInitString, then strings go to PPCS_Initialize.
 * Malformed lists must fail at encoding, damaged strings at decoding and at initialisation alike.
 * The last test changes the library's process-wide state, so its calls depend on their order and
 * it ends uninitialised.
 */
#include "PPCS_API.h"
#include "p2p_service.h"

#include "init_string.h"

#include <gtest/gtest.h>

#include <string>

using px::p2p::DecodeInitString;
using px::p2p::Endpoint;

TEST(InitString, DefaultStringNamesLoopbackDefaultPort) {
    char made[P2P_INIT_STRING_LENGTH + 1];
    ASSERT_EQ(P2P_MakeInitString("127.0.0.1:47100", made), PPCS_OK);
    EXPECT_STREQ(made, P2P_DEFAULT_INIT_STRING);
    auto services = DecodeInitString(P2P_DEFAULT_INIT_STRING);
    ASSERT_TRUE(services);
    EXPECT_EQ(*services, (std::vector<Endpoint>{{0x7F000001u, P2P_DEFAULT_PORT}}));
}

TEST(InitString, RoundTripsServiceLists) {
    char made[P2P_INIT_STRING_LENGTH + 1];
    ASSERT_EQ(P2P_MakeInitString("10.1.2.3:1,255.255.255.255:65535,127.77.0.2:80", made), PPCS_OK);
    EXPECT_EQ(std::string(made).size(), size_t{P2P_INIT_STRING_LENGTH});
    EXPECT_EQ(std::string(made).find_first_not_of("ABCDEFGHIJKLMNOP"), std::string::npos);
    auto services = DecodeInitString(made);
    ASSERT_TRUE(services);
    EXPECT_EQ(*services, (std::vector<Endpoint>{{0x0A010203u, 1}, {0xFFFFFFFFu, 65535}, {0x7F4D0002u, 80}}));
}

TEST(InitString, MakeRefusesMalformedLists) {
    // Ports 0 and 65536 lie just outside the range. The last list has eleven entries, each well
    // formed, so it is refused as a whole.
    const char* bad[] = {"",
                         "127.0.0.1",
                         "127.0.0.1:0",
                         "127.0.0.1:65536",
                         "127.0.0.256:1",
                         "127.0.0:1",
                         "127.0.0.1.1:1",
                         "a.b.c.d:1",
                         "127.0.0.1:1,",
                         " 127.0.0.1:1",
                         "1.1.1.1:1,1.1.1.1:1,1.1.1.1:1,1.1.1.1:1,1.1.1.1:1,1.1.1.1:1,"
                         "1.1.1.1:1,1.1.1.1:1,1.1.1.1:1,1.1.1.1:1,1.1.1.1:1"};
    char made[P2P_INIT_STRING_LENGTH + 1];
    for (const char* list : bad)
        EXPECT_EQ(P2P_MakeInitString(list, made), PPCS_ERR_INVALID_PARAMETER) << list;
}

TEST(InitString, InitializeAcceptsOnlyWellFormedStrings) {
    std::string good = P2P_DEFAULT_INIT_STRING;
    std::string flipped = good;
    // Picks a different letter of the same alphabet, so length and letters stay valid.
    flipped[20] = flipped[20] == 'A' ? 'B' : 'A';  // checksum no longer matches
    std::string lowercase = good;
    lowercase[0] = 'f';
    std::string outside = good;
    // Q is the first letter past the alphabet A to P.
    outside[0] = 'Q';
    const std::string bad[] = {"",
                               good.substr(1),
                               good + "A",
                               flipped,
                               lowercase,
                               outside,
                               std::string(P2P_INIT_STRING_LENGTH, 'A')};
    for (const std::string& text : bad) {
        EXPECT_EQ(PPCS_Initialize(text.c_str()), PPCS_ERR_INVALID_INIT_STRING) << text;
        EXPECT_FALSE(DecodeInitString(text)) << text;
    }
    EXPECT_EQ(PPCS_Initialize(nullptr), PPCS_ERR_INVALID_INIT_STRING);
    // Shows that the refused strings above left nothing initialised.
    EXPECT_EQ(PPCS_DeInitialize(), PPCS_ERR_NOT_INITIALIZED);
    ASSERT_EQ(PPCS_Initialize(good.c_str()), PPCS_OK);
    EXPECT_EQ(PPCS_Initialize(good.c_str()), PPCS_ERR_ALREADY_INITIALIZED);
    EXPECT_EQ(PPCS_DeInitialize(), PPCS_OK);
}
