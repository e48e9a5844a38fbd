// What the text view shows for a document's extracted text.
#pragma once

#include <wx/string.h>

#include <cstddef>

// GTK's text view lays out a whole line at a time, and a letter with all its
// combining marks as one piece, again for every key that changes it: a line
// of megabytes, or a letter under tens of thousands of marks, costs seconds
// per key. Lines are broken for the view beyond these lengths, which
// ordinary text does not reach.
constexpr std::size_t kViewMaxLineLength = 10000;
// A run in which no line may break (by Unicode's rules: no space, hyphen or
// ideograph) costs it far more.
constexpr std::size_t kViewMaxWordLength = 1000;
// Unicode's stream-safe text format allows no longer run of combining marks.
constexpr std::size_t kViewMaxCombiningMarks = 30;

// Decodes `length` bytes of UTF-8 for the text view. GTK's text view refuses,
// whole, any text holding U+0000, so each one is shown as U+2400 SYMBOL FOR
// NULL instead and the rest of the document stays visible. A line longer than
// kViewMaxLineLength characters gets a line break after the last place within
// that length where it may break (a space, an ideograph...), a run of more
// than kViewMaxWordLength characters where it may not gets one after that
// many, and so does a run of more than kViewMaxCombiningMarks combining marks.
// A combining mark always stays with its letter. Nothing else is changed and
// no character is dropped.
wxString TextForView(const char* utf8, std::size_t length);
