#include "frmmain.h"

#include "aboutbox.h"
#include "accessiblename.h"
#include "busywindow.h"
#include "chosenpath.h"
#include "commandline.h"
#include "cutnote.h"
#include "documentfailure.h"
#include "documentview.h"
#include "endingsignals.h"
#include "filedialog.h"
#include "filename.h"
#include "iconfile.h"
#include "opendialogs.h"
#include "textprompt.h"
#include "tika.h"
#include "viewtext.h"

#include <wx/aboutdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

wxBEGIN_EVENT_TABLE(frmMain, wxFrame)
    EVT_MENU(ID_MENUITEM_OPEN_FILE, frmMain::OnMenuitemOpenFileClick)
    EVT_MENU(ID_MENUITEM_OPEN_URL, frmMain::OnMenuitemOpenUrlClick)
    EVT_MENU(ID_MENUITEM_CLOSE, frmMain::OnMenuitemCloseClick)
    EVT_MENU(ID_MENUITEM_ABOUT, frmMain::OnMenuitemAboutClick)
    EVT_DROP_FILES(frmMain::OnDropFiles)
    EVT_CLOSE(frmMain::OnCloseWindow)
wxEND_EVENT_TABLE()

frmMain::frmMain()
{
    Init();
}

frmMain::frmMain(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                 const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
    DragAcceptFiles(true);
}

frmMain::~frmMain()
{
    m_view.reset();
    m_endingSignals.reset();
    delete m_tika;
    m_tika = nullptr;
}

void frmMain::Init()
{
    m_tika = nullptr;
    m_text = nullptr;

    m_tika = new Tika;
    if (!m_tika->isExistJRE()) {
        wxMessageBox(_("Cannot find JRE. Please Install Java Runtime."), wxMessageBoxCaptionStr,
                     wxOK | wxICON_INFORMATION | wxCENTRE, /*parent=*/nullptr);
        std::exit(0);
    }
    m_endingSignals = std::make_unique<EndingSignals>([this] { return EndOnSignal(); });
    // An extraction holds the GUI thread: it is stopped for the signal to be
    // seen there.
    if (m_tika->StopWhen(&EndingSignals::Came) < 0)
        wxFAIL_MSG("the engine took no watch for the ending signals");
}

bool frmMain::EndOnSignal()
{
    // Nothing more is asked of the user: a dialog opened from now on (the
    // messages logged as the window was made, shown at the next idle time)
    // would hold the ending program in a loop of its own.
    m_openDialogs.RefuseNew();
    // A dialog's event loop runs on top of the handler that opened it, which
    // still uses the window.
    if (m_openDialogs.Any()) {
        m_openDialogs.CancelAll();
        return false;
    }
    // The messages still waiting are let go here, refused like any dialog;
    // what is still to be told goes to standard error.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    Close(/*force=*/true);
    return true;
}

bool frmMain::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                     const wxSize& size, long style)
{
    wxFrame::Create(parent, id, caption, pos, size, style, "frame");
    CreateControls();
    SetIcon(GetIconResource("Quarvel.ico"));
    Centre();
    return true;
}

void frmMain::CreateControls()
{
    SetIcon(GetIconResource("Quarvel.ico"));

    auto* fileMenu = new wxMenu;
    fileMenu->Append(ID_MENUITEM_OPEN_FILE, _("&Open File"), wxEmptyString, wxITEM_NORMAL);
    fileMenu->Append(ID_MENUITEM_OPEN_URL, _("Open &URL"), wxEmptyString, wxITEM_NORMAL);
    fileMenu->AppendSeparator();
    fileMenu->Append(ID_MENUITEM_CLOSE, _("&Close"), wxEmptyString, wxITEM_NORMAL);

    auto* viewMenu = new wxMenu;
    viewMenu->Append(ID_MENUITEM_METADATA, _("&Metadata"), wxEmptyString, wxITEM_NORMAL);
    viewMenu->Append(ID_MENUITEM_FORMATTED_TEXT, _("&Formatted text"), wxEmptyString, wxITEM_NORMAL);
    viewMenu->Append(ID_MENUITEM_PLAIN_TEXT, _("&Plain text"), wxEmptyString, wxITEM_NORMAL);
    viewMenu->Append(ID_MENUITEM_MAIN_CONTENT, _("Main &content"), wxEmptyString, wxITEM_NORMAL);
    viewMenu->Append(ID_MENUITEM_STRUCTURED_TEXT, _("&Stractured text"), wxEmptyString,
                     wxITEM_NORMAL);

    auto* helpMenu = new wxMenu;
    helpMenu->Append(ID_MENUITEM_ABOUT, _("&About Quarvel"), wxEmptyString, wxITEM_NORMAL);

    auto* menuBar = new wxMenuBar;
    menuBar->Append(fileMenu, _("&File"));
    menuBar->Append(viewMenu, _("&View"));
    menuBar->Append(helpMenu, _("&Help"));
    SetMenuBar(menuBar);

    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(frameSizer);
    auto* viewSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(viewSizer, 1, wxGROW, 5);

    m_text = new wxTextCtrl(this, ID_TEXTCTRL, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE, wxDefaultValidator, "text");
    viewSizer->Add(m_text, 1, wxGROW, 5);
    // Named for screen readers after the document it shows, once it shows one.
    SetAccessibleName(m_text, _("Document text"));
    // The view fills the window, so on GTK a drop lands on the view, and a
    // dropped-files event does not travel up to its parent by itself.
    m_text->Bind(wxEVT_DROP_FILES, &frmMain::OnDropFiles, this);
    m_view = std::make_unique<DocumentView>(m_text);
}

void frmMain::DragAcceptFiles(bool accept)
{
    wxFrame::DragAcceptFiles(accept);
    if (m_text != nullptr)
        m_text->DragAcceptFiles(accept);
}

wxIcon frmMain::GetIconResource(const wxString& name)
{
    if (name != "Quarvel.ico")
        return wxNullIcon;
    // The window goes without an icon rather than stop for a message box: a
    // missing or damaged icon file is told once, on standard error.
    wxString problem;
    const wxIcon icon = ReadIconFile(BesideProgramFile(name), problem);
    if (!icon.IsOk() && !m_iconProblemTold) {
        PrintForUser(problem + "\n", stderr);
        m_iconProblemTold = true;
    }
    return icon;
}

void frmMain::ParseTextFromFile(const wxString& path)
{
    ShowExtractedText(path, /*isFile=*/true, /*name=*/FileNameBytes(path));
}

void frmMain::ParseTextFromFileWhenShown(const wxString& path, const std::string& name)
{
    m_documentWhenShown = path;
    m_documentWhenShownIsFile = true;
    m_documentWhenShownName = name;
    Bind(wxEVT_PAINT, &frmMain::OnFirstPaint, this);
}

void frmMain::ParseTextWhenShown(const wxString& url)
{
    m_documentWhenShown = url;
    m_documentWhenShownIsFile = false;
    m_documentWhenShownName = ArgumentBytes(url);
    Bind(wxEVT_PAINT, &frmMain::OnFirstPaint, this);
}

void frmMain::OnFirstPaint(wxPaintEvent& event)
{
    event.Skip();
    Unbind(wxEVT_PAINT, &frmMain::OnFirstPaint, this);
    // Read only after this paint has ended and reached the screen: the
    // extraction holds the GUI thread until it returns.
    CallAfter([this] {
        Update();
        ShowExtractedText(m_documentWhenShown, m_documentWhenShownIsFile,
                          m_documentWhenShownName);
    });
}

void frmMain::ShowExtractedText(const wxString& source, bool isFile, const std::string& name)
{
    // On the display before the GUI thread stops answering for the length
    // of the extraction.
    const BusyCursorShown busy(this);
    char* buffer = nullptr;
    // A path travels as the file system spells it, which is not always UTF-8.
    const int length = isFile ? m_tika->ParseTextFromFile(FileNameBytes(source).c_str(), &buffer)
                              : m_tika->ParseText(source.utf8_str(), &buffer);
    const std::unique_ptr<char[]> text(buffer);
    if (length < 0) {
        // A cancelled URL prompt names no document.
        if (!source.empty())
            TellDocumentFailure(name, m_tika->LastFailure());
        return;
    }

    if (isFile) {
        SetTitle(source);
        m_documentFolder = wxFileName(source).GetPath();
    }
    SetAccessibleName(m_text, isFile ? wxFileName(source).GetFullName() : source);
    wxString shown = TextForView(text.get(), static_cast<std::size_t>(length));
    if (m_tika->IsTextCut()) {
        if (!shown.empty() && !shown.EndsWith("\n"))
            shown += '\n';
        shown += CutNote(m_tika->GetMaxTextCharacters());
    }
    m_view->Show(shown);
}

void frmMain::OnMenuitemOpenFileClick(wxCommandEvent&)
{
    // Starts among the user's documents, never in the run folder, and
    // chooses no file beforehand. The toolkit names the filter "Files (*)"
    // through the catalog.
    wxFileDialog dialog(this, _("Select a file"),
                        m_documentFolder.empty() ? wxGetHomeDir() : m_documentFolder);
    ChooseNothingBeforehand(dialog);
    LeaveOutRunFolder(dialog);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString path = ChosenPath(dialog);
    RepaintAfterDialog(this);
    ParseTextFromFile(path);
}

void frmMain::OnMenuitemOpenUrlClick(wxCommandEvent&)
{
    // A cancelled prompt gives the empty text, which the engine refuses.
    const wxString url = PromptForText("URL", "URL", _("http://"), /*parent=*/nullptr,
                                       wxDefaultCoord, wxDefaultCoord, /*centre=*/true);
    RepaintAfterDialog(this);
    ShowExtractedText(url, /*isFile=*/false, /*name=*/std::string(url.utf8_str()));
}

void frmMain::OnMenuitemCloseClick(wxCommandEvent&)
{
    // Ends at once: neither the window nor the Java VM is torn down first,
    // but nothing of the VM's temporary files may stay behind.
    m_tika->RemoveTemporaryFiles();
    std::exit(0);
}

void frmMain::OnCloseWindow(wxCloseEvent& event)
{
    // The toolkit destroys a closed window when it next goes idle, but the
    // text view lays a long text out in the background ahead of that, for
    // up to a minute: the window leaves the screen now, and the emptied
    // view has nothing left to lay out.
    Hide();
    if (m_view != nullptr)
        m_view->Clear();
    event.Skip();
}

void frmMain::OnMenuitemAboutClick(wxCommandEvent&)
{
    wxAboutDialogInfo info;
    info.SetName(_("Quarvel"));
    info.SetVersion(_("1.4.4 Alpha"));
    // A wide literal, so that the trade mark sign needs no conversion from
    // the C library's locale before the catalog is asked.
    info.SetDescription(_(L"Quarvel 1.4 is Apache Tika\u2122 's Wrapper Application."));
    info.SetCopyright("Copyright (C) 2026 The Quarvel developers");
    ShowAboutBox(info, BesideProgramFile("Quarvel.ico"));
}

void frmMain::OnDropFiles(wxDropFilesEvent& event)
{
    // Read once the drop has been answered: until then the file manager
    // holds the pointer, with its own cursor, and waits.
    if (event.GetNumberOfFiles() > 0)
        CallAfter(&frmMain::ParseTextFromFile, event.GetFiles()[0]);
}
