/*
 * Checks the string list as text, as name=value pairs, as delimited fields, in sorted order and as
 * a file in Windows-1252.
 */
#include "platform/rtl/Exception.h"
#include "platform/rtl/TStringList.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

TEST(TStringList, TextAndValues) {
    TStringList l;
    // CRLF, LF and a lone CR each end a line, and the last line counts without one. Text writes
    // CRLF after every line.
    l.SetText("a=1\r\nb=2\nc\rd=");
    ASSERT_EQ(l.Count(), 4);
    EXPECT_EQ(l.Text(), "a=1\r\nb=2\r\nc\r\nd=\r\n");
    EXPECT_EQ(l.Values("B"), "2");
    EXPECT_EQ(l.Values("c"), "");
    EXPECT_EQ(l.Names(0), "a");
    EXPECT_EQ(l.ValueFromIndex(1), "2");
    l.SetValue("a", "9");
    l.SetValue("e", "5");
    // An empty value removes the line, while an unknown name, like e above, is appended.
    l.SetValue("b", "");
    EXPECT_EQ(l.Text(), "a=9\r\nc\r\nd=\r\ne=5\r\n");
    EXPECT_EQ(l.IndexOf("C"), 1);
    EXPECT_THROW(l[10], EListError);
}

TEST(TStringList, DelimitedAndSorted) {
    TStringList l;
    // The blank after a comma is dropped, a doubled quote stands for one, and nothing between two
    // commas is still an item.
    l.SetCommaText("a, \"b c\",\"d\"\"e\",,f");
    ASSERT_EQ(l.Count(), 5);
    EXPECT_EQ(l[1], "b c");
    EXPECT_EQ(l[2], "d\"e");
    EXPECT_EQ(l[3], "");
    EXPECT_EQ(l.CommaText(), "a,\"b c\",\"d\"\"e\",,f");
    TStringList s;
    s.Delimiter = ';';
    s.StrictDelimiter = true;
    s.SetDelimitedText("x y;;z");
    EXPECT_EQ(s.Count(), 3);
    EXPECT_EQ(s[0], "x y");
    s.SetSorted(true);
    EXPECT_EQ(s.Text(), "\r\nx y\r\nz\r\n");
    s.Add("Y");
    // Add ignores the end position in a sorted list: Y lands between "x y" and "z".
    EXPECT_EQ(s[2], "Y");
    s.Add("y");
    EXPECT_EQ(s.Count(), 4); // case-insensitive duplicate ignored
    s.Duplicates = dupError;
    EXPECT_THROW(s.Add("z"), EListError);
}

TEST(TStringList, FileRoundTripInWin1252) {
    // A writable array, because mkstemp puts the real name in place of the X's.
    char path[] = "/tmp/korvel_sl_XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    TStringList l;
    l.Add("ação");
    l.Add("é");
    l.SaveToFile(path);
    std::ifstream in(path, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(raw, "a\xE7\xE3o\r\n\xE9\r\n");
    TStringList back;
    back.LoadFromFile(path);
    EXPECT_EQ(back.Text(), l.Text());
    std::remove(path);
    EXPECT_THROW(back.LoadFromFile("/nonexistent/x"), EFOpenError);
}
