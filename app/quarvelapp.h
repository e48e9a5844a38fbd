// The application object: localisation, image handlers and the main window.
#pragma once

#include <wx/app.h>
#include <wx/intl.h>

class QuarvelApp : public wxApp
{
public:
    bool OnInit() override;
    int OnExit() override;

private:
    wxLocale m_locale;
};

wxDECLARE_APP(QuarvelApp);

// Sets `locale` up for the user's language with the program's own catalog,
// which lies in the working directory.
void SetUpTranslations(wxLocale& locale);
