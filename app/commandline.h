// What the command line asks for: the usage, the version, or the window with
// the document it names, if any.
#pragma once

#include <wx/strconv.h>
#include <wx/string.h>

#include <vector>

struct CommandLine
{
    enum class Request
    {
        Window,
        Usage,
        Version,
    };
    Request request = Request::Window;
    // The first argument that is not an option: a file's path or a URL.
    // Empty when there is none (or when it is itself empty).
    wxString document;
};

// How main() decodes the command line: UTF-8, with each byte that is not
// part of UTF-8 kept as a private-use character, so that every argument's
// bytes can be had back exactly.
const wxMBConv& CommandLineConv();

// Reads the arguments that follow the program's name. "--help" and
// "--version" ask for the usage and the version (the first of them counts);
// "--" ends the options, so that what follows is taken as it is. Any other
// argument, even one that starts with a dash, names the document; only the
// first does.
CommandLine ParseCommandLine(const std::vector<wxString>& arguments);

// Whether a document's argument is a URL: a scheme (a letter, then letters,
// digits, "+", "-" or ".") followed by "://". Anything else is a file's path.
bool IsUrl(const wxString& argument);

// What "--help" and "--version" print, in the user's language.
wxString UsageText();
wxString VersionText();

// Prints the usage or the version on standard output, for a request other
// than the window, and gives the exit status.
int AnswerCommandLine(const CommandLine& commandLine);
