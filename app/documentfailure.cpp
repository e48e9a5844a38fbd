/*
 * Turns an engine failure into one translated line and prints it. DocumentFailureLine looks the
 * reason up in a table and fills in the quoted name; TellDocumentFailure passes the result on to
 * standard error, or prints nothing when it is empty.
 */
#include "documentfailure.h"

#include "commandline.h"
#include "quotedname.h"

#include <wx/intl.h>

#include <cstdio>

namespace {

// The line of each reason; the program's end has none: the user asked for it.
const struct
{
    Tika::Failure why;
    // Only marked for translation here and looked up at each call, when the locale is known. Each
    // needs exactly one %s, for the name.
    const char* line;
} kLines[] = {
    {Tika::Failure::NoSuchFile, wxTRANSLATE("quarvel: %s: no such file")},
    {Tika::Failure::NotRegularFile, wxTRANSLATE("quarvel: %s: not a regular file")},
    {Tika::Failure::CannotRead, wxTRANSLATE("quarvel: %s: cannot be read")},
    {Tika::Failure::NotUrl, wxTRANSLATE("quarvel: %s: not a URL")},
    {Tika::Failure::NotLocal, wxTRANSLATE("quarvel: %s: refused: not a file on this machine")},
    {Tika::Failure::Deadline, wxTRANSLATE("quarvel: %s: stopped at the deadline")},
    {Tika::Failure::TempBudget,
     wxTRANSLATE("quarvel: %s: stopped: its temporary files passed their budget")},
    {Tika::Failure::HeapBudget,
     wxTRANSLATE("quarvel: %s: needs more memory than the program may take")},
    {Tika::Failure::Unreadable, wxTRANSLATE("quarvel: %s: Apache Tika could not read it")},
};

} // namespace

wxString DocumentFailureLine(const std::string& name, Tika::Failure why)
{
    for (const auto& reason : kLines)
        if (reason.why == why)
            return wxString::Format(wxGetTranslation(reason.line), QuotedName(name)) + "\n";
    // A reason added to Tika::Failure without a row in kLines ends here too, untold.
    return wxString();
}

void TellDocumentFailure(const std::string& name, Tika::Failure why)
{
    const wxString line = DocumentFailureLine(name, why);
    if (!line.empty())
        PrintForUser(line, stderr);
}
