// The settings store on the prefix's real registry: first-run defaults, the language stamp,
// short and oversized values, and text fields.
#include <cstring>

#include "profile/display_defaults.h"
#include "profile/profile_settings.h"
#include "tests/win/link_fixture.h"
#include "base/settings_store.h"
#include "tests/tools/win/settings_registry.h"

namespace {

typedef std::vector<unsigned char> Bytes;

Bytes Zeros(size_t n) { return Bytes(n, 0); }
// Low byte first, as the registry holds a 16-bit value on Windows: 0x0409 gives {0x09, 0x04}. Bits
// above the sixteenth are dropped.
Bytes U16Bytes(unsigned v) { return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)}; }
// The count is in elements, not bytes. The bytes are the objects' memory image, so the result
// follows the layout of T, padding included.
template <typename T>
Bytes BytesOf(const T* p, size_t count) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
    return Bytes(b, b + sizeof(T) * count);
}

struct Expected {
    const char* name;
    Bytes bytes;
};

// Every value a first run writes, with its exact bytes.
std::vector<Expected> FirstRunValues() {
    // The curve and line defaults come from the program's own functions, so changing a default
    // there moves this expectation with it. The other values are spelled out and must be changed
    // here by hand.
    CurveOption curves[CurveCount];
    SetDefaultCurveOptions(curves);
    LineStyle lines[2];
    SetDefaultLineOptions(lines);
    return {
        {"CommPort", U32Bytes(0)},        {"ActionPromptDelay", U32Bytes(60)},
        {"Engineer", Zeros(21)},          {"Operator", U32Bytes(0)},
        {"ProcessAction", U32Bytes(2)},   {"ProcessDefault", Zeros(260)},
        {"ProcessLastUsed", Zeros(260)},  {"ProfileTimeDisplay", U32Bytes(0)},
        {"DataTableDisplay", U32Bytes(0)}, {"Aperature", {17}},
        {"WhiteBalance", {2}},            {"StationID", Zeros(21)},
        {"UseCentigrade", U32Bytes(1)},   {"UseEnglishUnits", U32Bytes(1)},
        {"RawData", U32Bytes(0)},         {"TCCorrection", U32Bytes(0)},
        {"PuffTime", U32Bytes(500)},      {"FirstRun", U16Bytes(GetUserDefaultLangID())},
        {"ManMode", U32Bytes(0)},         {"PrehSurrSetPoint", U32Bytes(300)},
        {"Nitrogen", U32Bytes(0)},        {"Language", U16Bytes(0)},
        {"CurveOptions", BytesOf(curves, CurveCount)}, {"LineOptions", BytesOf(lines, 2)},
    };
}

// Counts the values directly under the settings key, not those of subkeys. A key that can't be
// opened counts as 0, the same as an empty one.
DWORD ValueCount() {
    HKEY key;
    DWORD count = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 0;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    return count;
}

// The program registers the profile window's first-run values at its link start; so does this.
class SettingsStore : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        RegisterUpperDefaults(WriteDefaultProfileOptions);
    }
};

// The loop checks each listed value and the count then rules out extra ones, so a new first-run
// value must be added to FirstRunValues() or this test fails.
TEST_F(SettingsStore, FirstRunWritesEveryDefaultAndTheNextStartReadsThem) {
    ForgetSettings();
    // 7 is not the default, so reading 1 afterwards shows that the load set the field in memory as
    // well as in the registry.
    AppSettings.UseCentigrade = 7;
    ASSERT_EQ(1u, LoadSettingsAtStartup());
    ExpectNoBox();
    const auto expected = FirstRunValues();
    for (const auto& e : expected) {
        RawValue v = RawRead(e.name);
        ASSERT_TRUE(v.Present) << e.name;
        EXPECT_EQ(static_cast<DWORD>(REG_BINARY), v.Type) << e.name;
        EXPECT_EQ(e.bytes, v.Bytes) << e.name;
    }
    EXPECT_EQ(expected.size(), ValueCount());
    EXPECT_FALSE(RawRead("Hardware").Present);
    EXPECT_EQ(1u, AppSettings.UseCentigrade);
    EXPECT_EQ(500u, AppSettings.PuffTime);

    // The next start reads the stored values instead of writing them again.
    WriteSetting("PuffTime", U32Bytes(700).data(), 4);
    // Both planted values differ from their defaults (500 and 0), so a second writing of the
    // defaults would show. "CommPort" is read into AppSettings.ActivePort.
    WriteSetting("CommPort", U32Bytes(3).data(), 4);
    ASSERT_EQ(1u, LoadSettingsAtStartup());
    EXPECT_EQ(700u, AppSettings.PuffTime);
    EXPECT_EQ(3u, AppSettings.ActivePort);
    EXPECT_EQ(U32Bytes(700), RawRead("PuffTime").Bytes);
}

// A stamp of 0, or of another language, resets every value but the hardware record.
// Each release waits out the puff on the GUI thread: a planted "PuffTime" is held to the
// Airflow page's longest second at start-up and at each later read, and the stored value is
// left as it is.
TEST_F(SettingsStore, APuffTimeBeyondTheAirflowPageIsHeldToItsLongest) {
    ForgetSettings();
    ASSERT_EQ(1u, LoadSettingsAtStartup());
    // 1000 is the highest value taken unchanged and 1001 the first one cut. 0 is kept, not
    // replaced by the default of 500.
    const struct { u32 stored, taken; } cases[] = {
        {0xFFFFFFFFu, 1000}, {1001, 1000}, {1000, 1000}, {0, 0}, {990, 990}};
    for (auto c : cases) {
        WriteSetting("PuffTime", U32Bytes(c.stored).data(), 4);
        // 12345 is in no row and above the limit, so a load that left the field alone would fail.
        // It is set again before ReadPuffTime() so that the earlier load can't hide a read that
        // does nothing.
        AppSettings.PuffTime = 12345;
        ASSERT_EQ(1u, LoadSettingsAtStartup()) << c.stored;
        EXPECT_EQ(c.taken, AppSettings.PuffTime) << c.stored;
        AppSettings.PuffTime = 12345;
        ASSERT_EQ(1u, ReadPuffTime()) << c.stored;
        EXPECT_EQ(c.taken, AppSettings.PuffTime) << c.stored;
        EXPECT_EQ(U32Bytes(c.stored), RawRead("PuffTime").Bytes) << c.stored;
    }
    DeleteSetting("PuffTime");
    // With the value gone, ReadPuffTime() returns 0 and keeps the number in memory. Neither the
    // default nor 0 takes its place.
    AppSettings.PuffTime = 77;
    EXPECT_EQ(0u, ReadPuffTime());
    EXPECT_EQ(77u, AppSettings.PuffTime);
    ExpectNoBox();
}

// Each pass plants values other than the defaults, then the stamp, and loads again. The planted
// settings must return to their defaults, while the 32 hardware bytes stay as written.
TEST_F(SettingsStore, AChangedLanguageStampRewritesTheDefaults) {
    // Flipping one bit gives a stamp that differs from the user's language whatever that is:
    // 0x0409 becomes 0x0009.
    const unsigned stamps[] = {0u, static_cast<unsigned>(GetUserDefaultLangID() ^ 0x0400)};
    for (unsigned stamp : stamps) {
        ForgetSettings();
        ASSERT_EQ(1u, LoadSettingsAtStartup());
        const unsigned char hardware[32] = {1, 2, 3, 4, 5, 6, 7, 8};
        WriteSetting("Hardware", hardware, 32);
        WriteSetting("Operator", U32Bytes(1).data(), 4);
        WriteSetting("CommPort", U32Bytes(2).data(), 4);
        char engineer[21] = "letmein";
        WriteSetting("Engineer", engineer, 21);
        // The stamp goes in after the first load, because that load writes "FirstRun" itself and
        // would replace it.
        Bytes s = U16Bytes(stamp);
        WriteSetting("FirstRun", s.data(), 2);

        ASSERT_EQ(1u, LoadSettingsAtStartup()) << stamp;
        EXPECT_EQ(U32Bytes(0), RawRead("Operator").Bytes) << stamp;
        EXPECT_EQ(U32Bytes(0), RawRead("CommPort").Bytes) << stamp;
        EXPECT_EQ(Zeros(21), RawRead("Engineer").Bytes) << stamp;
        EXPECT_EQ(U16Bytes(GetUserDefaultLangID()), RawRead("FirstRun").Bytes) << stamp;
        EXPECT_EQ(Bytes(hardware, hardware + 32), RawRead("Hardware").Bytes) << stamp;
        EXPECT_EQ(0u, AppSettings.Operator);
    }
    ExpectNoBox();
}

// The stamp still matches here, so the missing "Nitrogen" alone causes the rewrite. It takes the
// other values along: the planted port 4 goes back to 0.
TEST_F(SettingsStore, AMissingMirroredValueRewritesTheDefaults) {
    ForgetSettings();
    ASSERT_EQ(1u, LoadSettingsAtStartup());
    WriteSetting("CommPort", U32Bytes(4).data(), 4);
    DeleteSetting("Nitrogen");
    ASSERT_EQ(1u, LoadSettingsAtStartup());
    EXPECT_EQ(0u, AppSettings.ActivePort);
    EXPECT_EQ(U32Bytes(0), RawRead("Nitrogen").Bytes);
    EXPECT_EQ(U32Bytes(0), RawRead("CommPort").Bytes);
    ExpectNoBox();
}

TEST_F(SettingsStore, AnOversizedValueIsTheFatalSettingsError) {
    ForgetSettings();
    ASSERT_EQ(1u, LoadSettingsAtStartup());
    // The first four bytes alone would be a valid port 1. The value must still be refused for its
    // size, not cut to fit.
    const unsigned char eight[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    WriteSetting("CommPort", eight, 8);
    // The result is not checked, since the failure is expected to show as the fatal box and close.
    LoadSettingsAtStartup();
    ExpectFatalClose(std::string("Critical System Error (1) - ") + kAdviceSupport);
}

// The count goes in as the buffer's size and comes back as the number of bytes read. A failed read
// leaves both count and buffer as they were.
TEST_F(SettingsStore, AShortValueReadsItsBytesAndAFailedReadTouchesNothing) {
    ForgetSettings();
    const unsigned char two[2] = {0x34, 0x12};
    WriteSetting("PuffTime", two, 2);
    // The 0xAA fill shows which bytes a read touches: after the two-byte value, the last two must
    // still be 0xAA.
    unsigned char buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    u32 count = 4;
    ASSERT_EQ(1u, ReadRegistryValue("PuffTime", buffer, &count));
    EXPECT_EQ(2u, count);
    EXPECT_EQ(Bytes({0x34, 0x12, 0xAA, 0xAA}), Bytes(buffer, buffer + 4));

    count = 4;
    EXPECT_EQ(0u, ReadRegistryValue("NoSuchValue", buffer, &count));
    EXPECT_EQ(4u, count);
    EXPECT_EQ(Bytes({0x34, 0x12, 0xAA, 0xAA}), Bytes(buffer, buffer + 4));
    ForgetSettings();
    EXPECT_EQ(0u, ReadRegistryValue("PuffTime", buffer, &count));
    ExpectNoBox();
}

// A text field read back is a terminated string inside its size, whatever the stored bytes.
TEST_F(SettingsStore, TextValuesAreAlwaysTerminated) {
    ForgetSettings();
    char full[21];
    // All 21 bytes are letters with no terminator. The read must give up the last one for it,
    // which leaves a length of 20.
    std::memset(full, 'A', sizeof full);
    WriteSetting("StationID", full, sizeof full);
    char field[21];
    std::memset(field, 'x', sizeof field);
    ASSERT_EQ(1u, ReadRegistryText("StationID", field, sizeof field));
    EXPECT_EQ(20u, std::strlen(field));

    // Only the three letters are stored, without a terminator. As the field is filled with 'x'
    // first, a missing terminator would make the text run on past "abc".
    WriteSetting("StationID", "abc", 3);
    std::memset(field, 'x', sizeof field);
    ASSERT_EQ(1u, ReadRegistryText("StationID", field, sizeof field));
    EXPECT_STREQ("abc", field);
    ExpectNoBox();
}

}  // namespace
