// What the command line asks for: the usage, the version, or the window with
// the document it names, if any.
#pragma once

#include <wx/strconv.h>
#include <wx/string.h>

#include <cstdio>
#include <vector>

struct CommandLine
{
    enum class Request
    {
        Window,
        Usage,
        Version,
        UnknownOption,
    };
    Request request = Request::Window;
    // The first argument that is not an option: a file's path or a URL.
    // Empty when there is none (or when it is itself empty).
    wxString document;
    // For Request::UnknownOption, the option.
    wxString unknownOption;
};

// How main() decodes the command line: UTF-8, with each byte that is not
// part of UTF-8 kept as a private-use character, so that every argument's
// bytes can be had back exactly.
const wxMBConv& CommandLineConv();

// Reads the arguments that follow the program's name. "-h" or "--help" and
// "--version" ask for the usage and the version; any other argument that
// starts with a dash, a lone "-" included (there is no standard input to
// read a document from), is an unknown option; of these three, the first
// counts. The toolkit's own options ("--display :1"...) are left to the
// toolkit. "--" ends the options, so that what follows is taken as it is.
// The first argument that is not an option names the document.
CommandLine ParseCommandLine(const std::vector<wxString>& arguments);

// Whether a document's argument is a URL: a scheme (a letter, then letters,
// digits, "+", "-" or ".") followed by "://". Anything else is a file's path.
bool IsUrl(const wxString& argument);

// Prints `text` on `stream` in the encoding of the user's locale, which the
// toolkit's locale set up (in UTF-8 where that cannot spell it). Gives
// whether it was written.
bool PrintForUser(const wxString& text, FILE* stream);

// What "--help" and "--version" print, in the user's language.
wxString UsageText();
wxString VersionText();

// Answers a request other than the window: prints the usage or the version
// on standard output and gives the exit status 0, or names an unknown
// option and prints the usage on standard error and gives 2.
int AnswerCommandLine(const CommandLine& commandLine);
