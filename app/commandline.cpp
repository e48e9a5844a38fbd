/*
 * Turns the program's arguments into one CommandLine and answers the requests that need no window.
 * ParseCommandLine only records what was asked and prints nothing; AnswerCommandLine then writes
 * through PrintForUser and gives the exit status. The texts are translated at each call, so the
 * locale must be set up before they are asked for.
 */
#include "commandline.h"

#include "filename.h"
#include "quotedname.h"
#include "toolkitoptions.h"

#include <wx/intl.h>

#include <cstdio>

const wxMBConv& CommandLineConv()
{
    static const wxMBConvUTF8 conv(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return conv;
}

CommandLine ParseCommandLine(const std::vector<wxString>& arguments)
{
    using Request = CommandLine::Request;
    CommandLine result;
    bool options = true;
    bool haveDocument = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const wxString& argument = arguments[i];
        if (options && argument == "--") {
            options = false;
        } else if (options && argument.StartsWith("-")) {
            // The count includes the option itself: for 2, i gains 1 here and 1 from the loop, so
            // the option's value is not taken for the document.
            if (const int toolkit = ToolkitOptionArguments(argument)) {
                i += toolkit - 1;
                continue;
            }
            // Tested only after the toolkit's options, whose values must still be skipped once a
            // request is settled.
            if (result.request != Request::Window)
                continue;
            if (argument == "-h" || argument == "--help") {
                result.request = Request::Usage;
            } else if (argument == "--version") {
                result.request = Request::Version;
            } else {
                result.request = Request::UnknownOption;
                result.unknownOption = argument;
            }
        } else if (!haveDocument) {
            // A flag, not a test for an empty document: an empty first argument counts too, and
            // later ones are ignored.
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
             "  -h, --help     show this help and exit\n"
             "      --version  show the version and exit\n"
             "      --         end of options: a DOCUMENT named like an option follows\n");
}

wxString VersionText()
{
    // Named as the About box names it.
    return _("Quarvel") + " " + _("1.4.4 Alpha") + "\n";
}

bool PrintForUser(const wxString& text, FILE* stream)
{
    // A text the locale cannot spell converts to an empty buffer, which selects UTF-8 below.
    const wxScopedCharBuffer bytes = text.mb_str(*wxConvCurrent);
    std::fputs(bytes.length() > 0 ? bytes.data() : text.utf8_str().data(), stream);
    // The stream may buffer what fputs took, so a failed write may show only at the flush.
    return std::fflush(stream) == 0;
}

int AnswerCommandLine(const CommandLine& commandLine)
{
    switch (commandLine.request) {
    case CommandLine::Request::UnknownOption:
        PrintForUser(wxString::Format(_("quarvel: unknown option '%s'"),
                                      QuotedName(ArgumentBytes(commandLine.unknownOption)))
                  + "\n" + UsageText(),
              stderr);
        return 2;
    case CommandLine::Request::Usage:
        return PrintForUser(UsageText(), stdout) ? 0 : 1;
    // Window would land here too and print the version, so the caller must handle it first.
    default:
        return PrintForUser(VersionText(), stdout) ? 0 : 1;
    }
}
