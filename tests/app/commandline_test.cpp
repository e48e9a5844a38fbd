// How the command line is read: options, the document's argument, URLs.
#include "commandline.h"

#include <gtest/gtest.h>

#include <vector>

// Each case gives the whole result for one argument list, so a field that should stay empty is
// checked too. The cases pin an order: the first option that decides the request ends the matter,
// so "--help", "-x" is Usage with no unknown option, while "-x", "--help" is UnknownOption.
TEST(CommandLine, FindsTheRequestAndTheDocument)
{
    using Request = CommandLine::Request;
    const struct
    {
        // Without the program's name: the first element is already a candidate for the document.
        std::vector<wxString> arguments;
        Request request;
        // The first plain argument, kept even when a later option decides the request: "a.pdf",
        // "--help" gives Usage with "a.pdf". After "--" a dash means nothing special, so "--",
        // "--help" names a document.
        const char* document;
        // Empty unless the request is UnknownOption.
        const char* unknownOption;
    } cases[] = {
        {{}, Request::Window, "", ""},
        {{"a.pdf", "b.pdf"}, Request::Window, "a.pdf", ""},
        {{"--help"}, Request::Usage, "", ""},
        {{"-h"}, Request::Usage, "", ""},
        {{"--version"}, Request::Version, "", ""},
        {{"a.pdf", "--help"}, Request::Usage, "a.pdf", ""},
        {{"--version", "--help"}, Request::Version, "", ""},
        {{"--", "--help"}, Request::Window, "--help", ""},
        {{"--", "--", "x"}, Request::Window, "--", ""},
        {{"x", "--", "--version"}, Request::Window, "x", ""},
        // Any other dash asks for something the program does not know.
        {{"-x"}, Request::UnknownOption, "", "-x"},
        {{"--helpx"}, Request::UnknownOption, "", "--helpx"},
        {{"-"}, Request::UnknownOption, "", "-"},
        {{"---"}, Request::UnknownOption, "", "---"},
        {{"a.pdf", "-x"}, Request::UnknownOption, "a.pdf", "-x"},
        {{"-x", "--help"}, Request::UnknownOption, "", "-x"},
        {{"--help", "-x"}, Request::Usage, "", ""},
        {{"-h", "-y", "-x"}, Request::Usage, "", ""},
        {{"--", "-x"}, Request::Window, "-x", ""},
        {{"--", "-"}, Request::Window, "-", ""},
        // GTK takes its own options out later, each with its value.
        {{"--display=:1", "a.pdf"}, Request::Window, "a.pdf", ""},
        {{"--display", ":1", "a.pdf"}, Request::Window, "a.pdf", ""},
        {{"--display", "-x", "a.pdf"}, Request::Window, "a.pdf", ""},
        {{"--name=n", "--class", "C", "--gtk-module", "m", "--g-fatal-warnings", "a.pdf"},
         Request::Window, "a.pdf", ""},
        {{"a.pdf", "--display"}, Request::Window, "a.pdf", ""},
        {{"--display:1"}, Request::UnknownOption, "", "--display:1"},
        {{""}, Request::Window, "", ""},
    };
    for (const auto& c : cases) {
        wxString trace;
        // The brackets keep an empty argument visible: it traces as "[] ", while an empty list
        // traces as nothing.
        for (const wxString& argument : c.arguments)
            trace << "[" << argument << "] ";
        SCOPED_TRACE(trace.utf8_str().data());
        const CommandLine commandLine = ParseCommandLine(c.arguments);
        EXPECT_EQ(commandLine.request, c.request);
        EXPECT_EQ(commandLine.document, c.document);
        EXPECT_EQ(commandLine.unknownOption, c.unknownOption);
    }
}

TEST(CommandLine, TellsUrlsFromPaths)
{
    const struct
    {
        const char* argument;
        bool url;
    } cases[] = {
        {"https://example.org/report.pdf", true},
        {"http://127.0.0.1:8080/", true},
        {"file:///tmp/a.pdf", true},
        {"svn+ssh://host/x", true},
        {"a.b-c://x", true},
        {"/tmp/a.pdf", false},
        {"report.pdf", false},
        {"C:/Documents/a.pdf", false},
        {"C:\\Documents\\a.pdf", false},
        {"mailto:someone@example.org", false},
        {"://x", false},
        {"1abc://x", false},
        {"dir/http://x", false},
        {"my file://x", false},
        {"", false},
    };
    // The streamed argument is what tells the cases apart in a failure, as the compared values are
    // only booleans.
    for (const auto& c : cases)
        EXPECT_EQ(IsUrl(c.argument), c.url) << c.argument;
}
