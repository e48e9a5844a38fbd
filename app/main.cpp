// The program's entry. The toolkit would decode the command line in the C
// library's locale, which under a bare C locale misreads every name that is
// not ASCII; and file names are bytes that need not be text in any encoding
// at all. So every argument is decoded losslessly (CommandLineConv), and the
// application turns the document's argument back into its bytes.
// "--help" and "--version" are answered here, before the toolkit opens the
// display and before the Java VM starts.
#include "commandline.h"
#include "endingsignals.h"
#include "quarvelapp.h"
#include "tika.h"

#include <wx/app.h>
#include <wx/init.h>

#include <cstdlib>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(QuarvelApp);

namespace {

// GDK looks for OpenGL as it opens the display, to choose its visuals for
// it, which loads the GL driver (with a software one, a compiler too): most
// of the toolkit's start. The program draws nothing with OpenGL. Set before
// any thread is, so that no reader of the environment sees it change; a
// setting of the user's own is kept.
void LeaveOutOpenGl()
{
    setenv("GDK_GL", "disable", /*overwrite=*/0);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<wxString> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.emplace_back(argv[i], CommandLineConv());

    std::vector<wxChar*> wideArgv;
    for (wxString& argument : arguments)
        wideArgv.push_back(const_cast<wxChar*>(argument.wc_str()));
    wideArgv.push_back(nullptr);

    const CommandLine commandLine = ParseCommandLine(
        std::vector<wxString>(arguments.begin() + (argc > 0 ? 1 : 0), arguments.end()));
    if (commandLine.request != CommandLine::Request::Window) {
        // Only the toolkit's base, which the catalogs need: no display.
        wxApp::SetInstance(new wxAppConsole);
        if (!wxEntryStart(argc, wideArgv.data()))
            return 1;
        int status = 0;
        {
            wxLocale locale;
            SetUpTranslations(locale);
            status = AnswerCommandLine(commandLine);
        }
        wxEntryCleanup();
        return status;
    }

    LeaveOutOpenGl();
    EndingSignals::EndOnEarlyQuit();
    // The Java VM and Tika's classes are made on a thread of their own while
    // the toolkit starts. The process's locale is changed by one thread at a
    // time, never while another reads it: creating the VM sets it (and the
    // environment) and puts it back while this thread waits, and only then
    // does the toolkit start and set its own (GTK's start, then the catalog's
    // wxLocale), on this thread alone from there on. So the locale ends as the
    // toolkit sets it, and the VM sees the environment's, as when each ran
    // alone. A start that no window took (the display could not be opened)
    // is waited for as it goes, and its temporary folder removed.
    const Tika::EarlyStart vmStart;
    return wxEntry(argc, wideArgv.data());
}
