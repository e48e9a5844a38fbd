// The application object: localisation, image handlers and the main window.
#pragma once

#include "tika.h"

#include <wx/app.h>
#include <wx/intl.h>

#include <optional>

class QuarvelApp : public wxApp
{
public:
    bool OnInit() override;
    int OnExit() override;

private:
    wxLocale m_locale;
    // Where main() has not begun the VM's start before the toolkit started
    // (on Windows), it begins here.
    std::optional<Tika::EarlyStart> m_vmStart;
};

wxDECLARE_APP(QuarvelApp);

// Sets `locale` up for the user's language with the program's own catalog,
// which lies in the working directory.
void SetUpTranslations(wxLocale& locale);
