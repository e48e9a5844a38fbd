// Runs GoogleTest inside the real application: QuarvelApp starts as it does
// for a user (locale, catalog, engine, main window), and the tests run from
// its event loop. Toolkit asserts become test failures.
#include "gui_test.h"

#include "quarvelapp.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/textctrl.h>

#include <string>

namespace {

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str(), line)
        << "toolkit assert in " << func.utf8_str() << ": " << cond.utf8_str() << " "
        << msg.utf8_str();
}

} // namespace

frmMain* MainWindow()
{
    return wxDynamicCast(wxTheApp->GetTopWindow(), frmMain);
}

wxTextCtrl* TextView()
{
    return wxDynamicCast(wxWindow::FindWindowById(ID_TEXTCTRL, MainWindow()), wxTextCtrl);
}

wxString Fixture(const char* name)
{
    return wxString::FromUTF8(QUARVEL_FIXTURES "/") + name;
}

void ProcessEvents()
{
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(/*onlyIfNeeded=*/true);
    }
    // Idle time until the view stops growing: it takes a long text a piece
    // each time the program is idle.
    if (TextView() == nullptr)
        return;
    for (long length = -1; length != TextView()->GetLastPosition();) {
        length = TextView()->GetLastPosition();
        wxTheApp->ProcessIdle();
    }
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    // The application sees no command line of ours: only the program name.
    int appArgc = 1;
    char* appArgv[] = {argv[0], nullptr};
    wxApp::SetInstance(new QuarvelApp);
    if (!wxEntryStart(appArgc, appArgv))
        return 2;
    wxSetAssertHandler(FailOnAssert);

    int result = 2;
    if (wxTheApp->CallOnInit()) {
        wxTheApp->CallAfter([&result] {
            result = RUN_ALL_TESTS();
            // Closing the main window ends the loop, as for a user.
            if (wxWindow* window = wxTheApp->GetTopWindow())
                window->Close(/*force=*/true);
            wxTheApp->ExitMainLoop();
        });
        wxTheApp->OnRun();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
