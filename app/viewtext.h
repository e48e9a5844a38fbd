// What the text view shows for a document's extracted text.
#pragma once

#include <wx/string.h>

#include <cstddef>

// Decodes `length` bytes of UTF-8. GTK's text view refuses, whole, any text
// holding U+0000, so each one is shown as U+2400 SYMBOL FOR NULL instead and
// the rest of the document stays visible.
wxString TextForView(const char* utf8, std::size_t length);
