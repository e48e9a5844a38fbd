// The main window: menus, one text view, and the engine that fills it.
#pragma once

#include "opendialogs.h"

#include <wx/event.h>
#include <wx/frame.h>
#include <wx/icon.h>

#include <memory>
#include <string>

class DocumentView;
class EndingSignals;
class Tika;
class wxTextCtrl;

enum
{
    ID_FRMMAIN = 10000,
    ID_TEXTCTRL = 10001,
    ID_MENUITEM_CLOSE = 10002,
    ID_MENUITEM_OPEN_FILE = 10003,
    ID_MENUITEM_OPEN_URL = 10004,
    ID_MENUITEM_ABOUT = 10005,
    ID_MENUITEM_METADATA = 10006,
    ID_MENUITEM_FORMATTED_TEXT = 10007,
    ID_MENUITEM_PLAIN_TEXT = 10008,
    ID_MENUITEM_MAIN_CONTENT = 10009,
    ID_MENUITEM_STRUCTURED_TEXT = 10010,
};

// Resizable, with a close button and neither minimise nor maximise button.
#define SYMBOL_FRMMAIN_STYLE (wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)

class frmMain : public wxFrame
{
public:
    // Two-step construction: Init only; Create follows. Does not accept dropped files.
    frmMain();
    frmMain(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
            const wxSize& size, long style);
    // Deletes the engine, which destroys the Java VM.
    ~frmMain() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                const wxSize& size, long style);

    // Creates the engine; without a Java runtime says so and ends the process.
    void Init();
    void CreateControls();
    wxIcon GetIconResource(const wxString& name);

    // Shows the text of a local file, with its path as the title. When the
    // file cannot be read, nothing changes.
    void ParseTextFromFile(const wxString& path);

    // The same, once the window has been painted on the screen: the user
    // sees the window, not nothing, while the document is read. `name` is
    // the file as the user named it, in the bytes the command line gave,
    // for standard error when it cannot be read.
    void ParseTextFromFileWhenShown(const wxString& path, const std::string& name);
    // The text of a URL once the window has been painted, as File, Open URL
    // shows it: the title stays. `url` is a command-line argument.
    void ParseTextWhenShown(const wxString& url);

    // Files dropped on the text view count as dropped on the window.
    void DragAcceptFiles(bool accept) override;

private:
    void OnMenuitemOpenFileClick(wxCommandEvent& event);
    void OnMenuitemOpenUrlClick(wxCommandEvent& event);
    void OnMenuitemCloseClick(wxCommandEvent& event);
    void OnMenuitemAboutClick(wxCommandEvent& event);
    void OnDropFiles(wxDropFilesEvent& event);
    void OnFirstPaint(wxPaintEvent& event);
    // Takes the window off the screen at once, then lets it be destroyed.
    void OnCloseWindow(wxCloseEvent& event);

    // Closes the window as its close button does, for a signal that asks the
    // program to end. Gives false while a dialog is open: it ends the dialog,
    // and the window goes once the code that opened the dialog has returned.
    bool EndOnSignal();

    // Runs one extraction under the busy cursor and shows its text from its
    // start. With `isFile`, `source` is a local file's path, which becomes
    // the title before the text is shown; otherwise it is a URL and the
    // title stays. A text cut at the engine's limit ends in a line that says
    // so. When the extraction fails, nothing changes, and standard error
    // names the document as the user named it (`name`, its bytes) and says
    // why.
    void ShowExtractedText(const wxString& source, bool isFile, const std::string& name);

    Tika* m_tika;
    // Taken from the Java VM once it runs; released before the VM is destroyed.
    std::unique_ptr<EndingSignals> m_endingSignals;
    OpenDialogs m_openDialogs;
    wxTextCtrl* m_text;
    // Shows each document's text in m_text.
    std::unique_ptr<DocumentView> m_view;
    // The document to read once the window has been painted: a file's path,
    // or a URL.
    wxString m_documentWhenShown;
    bool m_documentWhenShownIsFile = true;
    std::string m_documentWhenShownName;
    // The folder of the file shown last, where Open File starts; empty
    // before any.
    wxString m_documentFolder;
    // Whether a missing or unreadable icon file has been told already: the
    // window reads it twice as it is made.
    bool m_iconProblemTold = false;

    wxDECLARE_EVENT_TABLE();
};
