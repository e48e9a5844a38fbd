#include "documentfailure.h"

#include "commandline.h"
#include "quotedname.h"

#include <wx/intl.h>

#include <cstdio>

wxString DocumentFailureLine(const std::string& name, Tika::Failure why)
{
    using Failure = Tika::Failure;
    wxString line;
    switch (why) {
    case Failure::None:
    case Failure::Ending:
        // The user asked the program to end, and it does.
        return wxString();
    case Failure::NoSuchFile:
        line = _("quarvel: %s: no such file");
        break;
    case Failure::NotRegularFile:
        line = _("quarvel: %s: not a regular file");
        break;
    case Failure::CannotRead:
        line = _("quarvel: %s: cannot be read");
        break;
    case Failure::NotUrl:
        line = _("quarvel: %s: not a URL");
        break;
    case Failure::NotLocal:
        line = _("quarvel: %s: refused: not a file on this machine");
        break;
    case Failure::Deadline:
        line = _("quarvel: %s: stopped at the deadline");
        break;
    case Failure::TempBudget:
        line = _("quarvel: %s: stopped: its temporary files passed their budget");
        break;
    case Failure::Unreadable:
        line = _("quarvel: %s: Apache Tika could not read it");
        break;
    }
    return wxString::Format(line, QuotedName(name)) + "\n";
}

void TellDocumentFailure(const std::string& name, Tika::Failure why)
{
    const wxString line = DocumentFailureLine(name, why);
    if (!line.empty())
        PrintForUser(line, stderr);
}
