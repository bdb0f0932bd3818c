// Migration file values: numbers per key, separators, and values that are short or do not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link/migration_values.h"

namespace {

using migration::ApplyValue;

int KeyIndex(const char* key) {
    for (int i = 0; i < migration::KeyCount; ++i)
        if (std::strcmp(migration::Keys[i], key) == 0) return i;
    return -1;
}

const u8* Bytes(const HardwareSettingsObject& hw) { return reinterpret_cast<const u8*>(&hw.Record); }

TEST(MigrationValues, GoodValuesLandInTheirBytes) {
    const struct {
        const char* key;
        const char* value;
        std::initializer_list<std::pair<int, u8>> bytes;
    } cases[] = {
        {"LowFlow", "40,45", {{6, 40}, {9, 40}}},
        {"MedFlow", "55", {{7, 55}, {10, 55}}},
        {"HighFlow", " 90", {{8, 90}, {11, 90}}},
        {"ReflowZoneK", "10,20,30,40", {{12, 10}, {13, 20}, {14, 30}, {15, 40}}},
        {"ReflowZoneK", "10.9, 200,0,-0.9", {{12, 10}, {13, 200}, {15, 0}}},
        {"RefHeat", "2.5 0.35", {{4, 25}, {5, 35}}},
        {"PreHeat", "0.5,0.2", {{16, 5}, {17, 20}}},
        {"PreFlow", "75", {{18, 75}}},
        {"PreheatZoneK", "-5,-125,7,125",
         {{19, static_cast<u8>(-5)}, {20, static_cast<u8>(-125)}, {21, 7}, {22, 125}}},
        // The ends of the ranges System Setup's pages give.
        {"RefHeat", "10,2.5", {{4, 100}, {5, 250}}},
        {"PreHeat", "0,0", {{16, 0}, {17, 0}}},
        {"LowFlow", "20", {{6, 20}, {9, 20}}},
        {"HighFlow", "100", {{8, 100}, {11, 100}}},
    };
    for (const auto& c : cases) {
        HardwareSettingsObject hw;
        ASSERT_EQ(1, ApplyValue(hw, KeyIndex(c.key), c.value)) << c.key << "=" << c.value;
        for (auto [offset, value] : c.bytes) EXPECT_EQ(value, Bytes(hw)[offset]) << c.key << " byte " << offset;
    }
}

// A bad value is reported by the caller; here it must change nothing and read nothing past it.
// Bad is short, or a number outside what System Setup's pages could set its field to.
TEST(MigrationValues, ShortOrOutOfRangeValuesAreBadAndChangeNothing) {
    const struct {
        const char* key;
        const char* value;
    } cases[] = {
        {"ReflowZoneK", "10,20,30"},
        {"ReflowZoneK", "10,20,30,"},
        {"RefHeat", "2.5"},
        {"PreFlow", ""},
        {"PreFlow", "abc"},
        {"ReflowZoneK", "-5,0,0,0"},
        {"ReflowZoneK", "1e12,0,0,0"},
        {"ReflowZoneK", "10,250,0,0"},
        {"ReflowZoneK", "0,0,0,201"},
        {"PreheatZoneK", "0,0,0,3e9"},
        {"PreheatZoneK", "-5,-130,7,0"},
        {"PreheatZoneK", "0,126,0,0"},
        {"PreHeat", "1e39,1"},
        {"PreHeat", "10.5,1"},
        {"PreHeat", "1,2.6"},
        {"PreHeat", "-0.1,1"},
        {"RefHeat", "25,0.35"},
        {"RefHeat", "2.5,-1"},
        {"LowFlow", "nan"},
        {"HighFlow", "inf"},
        {"MedFlow", "101"},
        {"LowFlow", "-1"},
        {"LowFlow", "0"},
        {"PreFlow", "19.9"},
        {"PreFlow", "150"},
    };
    for (const auto& c : cases) {
        HardwareSettingsObject hw;
        hw.ApplyHardwareDefaults();
        HardwareSettings before = hw.Record;
        // The value sits at the end of a buffer, so a read past its terminator shows under ASan.
        std::string text(c.value);
        std::unique_ptr<char[]> exact(new char[text.size() + 1]);
        std::memcpy(exact.get(), text.c_str(), text.size() + 1);
        EXPECT_EQ(0, ApplyValue(hw, KeyIndex(c.key), exact.get())) << c.key << "=" << c.value;
        EXPECT_EQ(0, std::memcmp(&before, &hw.Record, 32)) << c.key << "=" << c.value;
    }
}

TEST(MigrationValues, EachFurtherNumberSkipsExactlyOneSeparator) {
    double v[4];
    EXPECT_EQ(4, migration::ParseNumbers("1,2,3,4", 4, v));
    EXPECT_EQ(4.0, v[3]);
    // Two separators: the second one is where a number belongs.
    EXPECT_EQ(1, migration::ParseNumbers("1,,2", 2, v));
    // Blanks before a number are skipped by the conversion itself.
    EXPECT_EQ(2, migration::ParseNumbers("1,   2", 2, v));
    EXPECT_EQ(2.0, v[1]);
}

}  // namespace
