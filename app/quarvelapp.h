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
