#pragma once

#include <string>
#include <string_view>

// One line of a lesson's notes file read word by word: words are separated
// by spaces, tabs or a carriage return, and a number is a whole word that
// reads as a finite decimal number (as "1.25", "-3", "2e-1"). The notes'
// readers (LessonPasses, LessonReference) read their lines through it, so
// that reading a notes file needs no stream library.
class NotesWords {
public:
    // Looks into the line, which must outlive the reader.
    explicit NotesWords(std::string_view line) : rest_(line) {}
    // The next word; false (and word untouched) when the line has no more.
    bool next(std::string& word);
    // The next word as a number; false when the line has no more or the word is not a finite number (it is taken
    // either way).
    bool number(double& value);
    // Whether the line has no more words.
    bool done() const;

private:
    // Takes the next word (empty: none left).
    std::string_view take();

    std::string_view rest_;
};
