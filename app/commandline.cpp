#include "commandline.h"

#include <wx/intl.h>

#include <cstdio>

const wxMBConv& CommandLineConv()
{
    static const wxMBConvUTF8 conv(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return conv;
}

CommandLine ParseCommandLine(const std::vector<wxString>& arguments)
{
    CommandLine result;
    bool options = true;
    bool haveDocument = false;
    for (const wxString& argument : arguments) {
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "--help" || argument == "--version")) {
            if (result.request == CommandLine::Request::Window)
                result.request = argument == "--help" ? CommandLine::Request::Usage
                                                      : CommandLine::Request::Version;
        } else if (!haveDocument) {
            haveDocument = true;
            result.document = argument;
        }
    }
    return result;
}

bool IsUrl(const wxString& argument)
{
    const auto isLetter = [](wxUniChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const size_t end = argument.find("://");
    if (end == wxString::npos || end == 0 || !isLetter(argument[0]))
        return false;
    for (size_t i = 1; i < end; ++i) {
        const wxUniChar c = argument[i];
        if (!isLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

wxString UsageText()
{
    return _("Usage: quarvel [DOCUMENT]\n"
             "Shows the plain text of DOCUMENT, a file or a URL, in a window.\n"
             "\n"
             "  --help     show this help and exit\n"
             "  --version  show the version and exit\n"
             "  --         end of options: a DOCUMENT named like an option follows\n");
}

wxString VersionText()
{
    // Named as the About box names it.
    return _("Quarvel") + " " + _("1.4.4 Alpha") + "\n";
}

int AnswerCommandLine(const CommandLine& commandLine)
{
    const wxString text =
        commandLine.request == CommandLine::Request::Usage ? UsageText() : VersionText();
    // In the encoding of the user's locale, which the toolkit's locale set up.
    const wxScopedCharBuffer bytes = text.mb_str(*wxConvCurrent);
    std::fputs(bytes.length() > 0 ? bytes.data() : text.utf8_str().data(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
