#include "platform/cp1252.h"

#include <gtest/gtest.h>

namespace dodari {
namespace {

TEST(Cp1252, EveryByteSurvivesARoundTrip)
{
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const std::string utf8 = utf8FromCp1252(one);
        EXPECT_EQ(cp1252FromUtf8(utf8), one) << "byte " << b;
        EXPECT_TRUE(isValidUtf8(utf8)) << "byte " << b;
    }
}

TEST(Cp1252, BytesMapToTheirCharacters)
{
    struct Case {
        std::string cp1252;
        std::string utf8;
    };
    const Case cases[] = {
        {"A", "A"},
        {"\xA3", "\xC2\xA3"},     // pound sign
        {"\xA7", "\xC2\xA7"},     // section sign
        {"\x80", "\xE2\x82\xAC"}, // euro sign
        {"\x81", "\xC2\x81"},     // undefined: kept as the C1 control of the same value
        {"\x9D", "\xC2\x9D"},
        {"\x9F", "\xC5\xB8"},     // Y with diaeresis
        {"\xE9", "\xC3\xA9"},     // e acute
        {"\xFF", "\xC3\xBF"},
        {"N\xE9gatif", "N\xC3\xA9gatif"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8FromCp1252(c.cp1252), c.utf8);
        EXPECT_EQ(cp1252FromUtf8(c.utf8), c.cp1252);
    }
}

TEST(Cp1252, UnmappableAndMalformedUtf8BecomeQuestionMarks)
{
    struct Case {
        std::string utf8;
        std::string cp1252;
    };
    const Case cases[] = {
        {"\xE6\x97\xA5", "?"},            // a CJK character: no Windows-1252 byte
        {"a\xC3", "a?"},                  // truncated sequence
        {"\xC0\x80", "??"},               // overlong NUL
        {"\xED\xA0\x80", "???"},          // surrogate
        {"\xF0\x9F\x98\x80x", "?x"},      // outside the BMP
        {"\x80", "?"},                    // stray continuation byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(cp1252FromUtf8(c.utf8), c.cp1252) << c.utf8;
    EXPECT_FALSE(isValidUtf8("\xC0\x80"));
    EXPECT_FALSE(isValidUtf8("\xE9t\xE9"));
    EXPECT_TRUE(isValidUtf8("\xC3\xA9t\xC3\xA9"));
}

TEST(Cp1252, UpperCasingTouchesOnlyAsciiLetters)
{
    EXPECT_EQ(asciiUpper("graph\\Obj3d\\door.bmp"), "GRAPH\\OBJ3D\\DOOR.BMP");
    EXPECT_EQ(asciiUpper("\xE9t\xE9 {z}"), "\xE9T\xE9 {Z}");
    EXPECT_EQ(asciiUpperChar('`'), '`');
    EXPECT_EQ(asciiUpperChar('{'), '{');
}

} // namespace
} // namespace dodari
