#include "quarvelapp.h"

#include "commandline.h"
#include "filename.h"
#include "frmmain.h"
#include "toplevel.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/imaggif.h>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>
#include <wx/imagxpm.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include <cstdlib>
#include <vector>

void SetUpTranslations(wxLocale& locale)
{
    {
        // Without a usable system locale (no LANG at all) the program simply
        // runs untranslated; that is no reason to greet the user with a warning.
        wxLogNull quiet;
        // Only the program's own catalog is loaded, never the toolkit's.
        locale.Init(wxLANGUAGE_DEFAULT, wxLOCALE_DONT_LOAD_DEFAULT);
    }
    // The catalogs beside the program, not in the working directory: the
    // toolkit formats some of their texts with printf's rules, so a catalog
    // planted in the folder the user starts it from could make it read and
    // write memory through arguments that are not there.
    wxLocale::AddCatalogLookupPathPrefix(
        wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath());
    locale.AddCatalog("Quarvel");
}

bool QuarvelApp::OnInit()
{
    SetUpTranslations(m_locale);

    std::vector<wxString> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(argv[i]);
    const CommandLine commandLine = ParseCommandLine(arguments);
    // Under GTK main() has answered these before the toolkit started.
    if (commandLine.request != CommandLine::Request::Window)
        std::exit(AnswerCommandLine(commandLine));
    // Under GTK main() began this before the toolkit started, and this holds
    // nothing. On Windows the toolkit's own entry runs first: the VM's start
    // begins here, once the toolkit has set the user's locale, and sets the
    // "japanese" one for the rest of the run while this thread waits; the
    // window is then made while Tika's classes load.
    m_vmStart.emplace();

    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);
    // The window icon is a Windows icon file, which GTK reads through this one.
    wxImage::AddHandler(new wxICOHandler);

    auto* window = new frmMain(nullptr, ID_FRMMAIN, _("Quarvel"), wxDefaultPosition,
                               wxSize(400, 300), SYMBOL_FRMMAIN_STYLE);
    LayOutBeforeFirstShow(*window);
    window->Show(true);

    // An empty argument names no file (made absolute, it would name the
    // working directory).
    const wxString& argument = commandLine.document;
    if (IsUrl(argument)) {
        window->ParseTextWhenShown(argument);
    } else if (!argument.empty()) {
        // The file's name as the file system spells it, decoded the way the
        // toolkit decodes every file name, so that it turns back into the
        // same bytes when it is opened.
        const wxString name = FileNameFromArgument(argument);
        // A relative path names a file in the directory the user started us from.
        wxFileName document(name);
        if (!document.IsAbsolute())
            document.MakeAbsolute();
        window->ParseTextFromFileWhenShown(document.GetFullPath(), /*name=*/ArgumentBytes(argument));
    }
    return true;
}

int QuarvelApp::OnExit()
{
    return wxApp::OnExit();
}
