// The notes files' word reader: words split on spaces, tabs and carriage
// returns, and numbers only where a whole word is a finite decimal number.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/listen/notes_words.h"

namespace {

TEST(NotesWords, SplitsALineIntoItsWords)
{
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {" \t\r", {}},
        {"pass 1 2 slow", {"pass", "1", "2", "slow"}},
        {"  note\t1.5   Cik \r", {"note", "1.5", "Cik"}},
        {"#comment", {"#comment"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        NotesWords words(c.line);
        std::vector<std::string> got;
        std::string w = "untouched";
        while (words.next(w))
            got.push_back(w);
        EXPECT_EQ(got, c.words);
        EXPECT_TRUE(words.done());
        EXPECT_FALSE(words.next(w));
        EXPECT_EQ(w, c.words.empty() ? "untouched" : c.words.back());
    }
}

TEST(NotesWords, ReadsOnlyWholeFiniteDecimalNumbers)
{
    const struct {
        const char* word;
        bool ok;
        double value;
    } cases[] = {
        {"0", true, 0},
        {"1.25", true, 1.25},
        {"-3", true, -3},
        {"+.5", true, 0.5},
        {"2e-1", true, 0.2},
        {"7E2", true, 700},
        {"12.", true, 12},
        {"1x", false, 0},
        {"1.5.2", false, 0},
        {"1,5", false, 0},
        {"-", false, 0},
        {"e", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"0x10", false, 0},
        {"1e999", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const std::string line = std::string(c.word) + " next";  // the reader looks into the line: it must outlive it
        NotesWords words(line);
        double v = -42;
        EXPECT_EQ(words.number(v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : -42);  // a refused word leaves the number as it was
        std::string w;
        EXPECT_TRUE(words.next(w));  // the word is taken either way
        EXPECT_EQ(w, "next");
    }
    NotesWords none("  ");
    double v = 1;
    EXPECT_FALSE(none.number(v));
    EXPECT_EQ(v, 1);
    // done() looks ahead without taking.
    NotesWords one("word");
    EXPECT_FALSE(one.done());
    EXPECT_FALSE(one.done());
    std::string w;
    EXPECT_TRUE(one.next(w));
    EXPECT_TRUE(one.done());
}

}  // namespace
