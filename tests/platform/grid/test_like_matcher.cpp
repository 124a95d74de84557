// The grids' case-insensitive LIKE on raw UTF-8 cells.
#include "platform/db/like_matcher.h"

#include <gtest/gtest.h>

using kvo::db::LikeMatcher;

TEST(LikeMatcher, PatternsAndCase) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    // Ș takes two bytes in UTF-8, yet "a_c" must match "aȘc": an underscore stands for one
    // character, not one byte. Case is folded for Romanian letters (ș and Ș), but diacritics
    // count, so "ab%" refuses "ăb".
    const Case cases[] = {
        {"ab%", "ABC", true},        {"ab%", "xab", false},      {"ab%", "", false},
        {"%", "", true},             {"%", "orice", true},       {"", "", true},
        {"", "a", false},            {"abc", "ABC", true},       {"abc", "abcd", false},
        {"%bc%", "aBCd", true},      {"%bc%", "acb", false},     {"a_c", "abc", true},
        {"a_c", "aȘc", true},        {"a_c", "ac", false},       {"a%c%e", "aXXcYYe", true},
        {"a%c%e", "aXXcYY", false},  {"%a", "bbba", true},       {"_%", "", false},
        {"șu%", "ȘURUB", true},      {"%rub", "Șurub", true},    {"ș_r%", "ȘUR", true},
        {"ab%", "ăb", false},        {"50%%", "50%x", true},
    };
    for (const Case& c : cases) {
        const LikeMatcher m(QString::fromUtf8(c.pattern));
        // Every case runs through both overloads, raw bytes and QString, which must agree. The -1
        // stands in for the length of a zero-terminated text.
        EXPECT_EQ(m.matches(c.text, -1), c.match) << c.pattern << " / " << c.text;
        EXPECT_EQ(m.matches(QString::fromUtf8(c.text)), c.match) << c.pattern << " / " << c.text << " (QString)";
    }
}
