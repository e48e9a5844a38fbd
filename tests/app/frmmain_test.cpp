// The main window as the application builds it, under a real display.
#include "cutnote.h"
#include "documentfailure.h"
#include "documentview.h"
#include "gui_test.h"
#include "stderr_capture.h"
#include "tika.h"
#include "viewtext.h"

#include <gtest/gtest.h>
#include <jni.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/display.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <dlfcn.h>
#include <gtk/gtk.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// Puts the window into a known state that no extraction would produce.
void MarkWindow()
{
    MainWindow()->SetTitle("before");
    TextView()->ChangeValue("text before");
}

void ExpectWindowMarked()
{
    EXPECT_EQ(MainWindow()->GetTitle(), "before");
    EXPECT_EQ(TextView()->GetValue(), "text before");
}

} // namespace

TEST(MainWindow, StartsEmptyAndCentred)
{
    frmMain* window = MainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetTitle(), "Quarvel");
    EXPECT_EQ(window->GetId(), ID_FRMMAIN);
    EXPECT_EQ(window->GetName(), "frame");
    EXPECT_EQ(window->GetSize(), wxSize(400, 300));
    EXPECT_EQ(window->GetWindowStyleFlag() & (wxMINIMIZE_BOX | wxMAXIMIZE_BOX), 0);
    EXPECT_EQ(window->GetWindowStyleFlag() & SYMBOL_FRMMAIN_STYLE, SYMBOL_FRMMAIN_STYLE);
    EXPECT_TRUE(window->IsShown());
    ASSERT_EQ(window->GetIcons().GetIconCount(), 1u);
    EXPECT_TRUE(window->GetIcons().GetIconByIndex(0).IsOk());

    const wxRect screen = wxDisplay(window).GetGeometry();
    const wxPoint pos = window->GetPosition();
    EXPECT_NEAR(pos.x, screen.x + (screen.width - 400) / 2, 2);
    EXPECT_NEAR(pos.y, screen.y + (screen.height - 300) / 2, 2);

    wxTextCtrl* text = TextView();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetName(), "text");
    EXPECT_TRUE(text->GetValue().empty());
    EXPECT_TRUE(text->IsMultiLine());
    EXPECT_TRUE(text->IsEditable());
    ProcessEvents();
    EXPECT_EQ(text->GetSize(), window->GetClientSize());
}

TEST(MainWindow, MenuBarHoldsTheCommands)
{
    struct Item
    {
        int id; // wxID_SEPARATOR for a separator
        const char* label;
    };
    const struct
    {
        const char* title;
        std::vector<Item> items;
    } menus[] = {
        {"&File",
         {{ID_MENUITEM_OPEN_FILE, "&Open File"},
          {ID_MENUITEM_OPEN_URL, "Open &URL"},
          {wxID_SEPARATOR, ""},
          {ID_MENUITEM_CLOSE, "&Close"}}},
        {"&View",
         {{ID_MENUITEM_METADATA, "&Metadata"},
          {ID_MENUITEM_FORMATTED_TEXT, "&Formatted text"},
          {ID_MENUITEM_PLAIN_TEXT, "&Plain text"},
          {ID_MENUITEM_MAIN_CONTENT, "Main &content"},
          {ID_MENUITEM_STRUCTURED_TEXT, "&Stractured text"}}},
        {"&Help", {{ID_MENUITEM_ABOUT, "&About Quarvel"}}},
    };

    wxMenuBar* bar = MainWindow()->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), std::size(menus));
    for (std::size_t m = 0; m < std::size(menus); ++m) {
        SCOPED_TRACE(menus[m].title);
        EXPECT_EQ(bar->GetMenuLabel(m), menus[m].title);
        const wxMenuItemList& items = bar->GetMenu(m)->GetMenuItems();
        ASSERT_EQ(items.size(), menus[m].items.size());
        std::size_t i = 0;
        for (const wxMenuItem* item : items) {
            const Item& expected = menus[m].items[i++];
            if (expected.id == wxID_SEPARATOR) {
                EXPECT_TRUE(item->IsSeparator());
                continue;
            }
            EXPECT_EQ(item->GetId(), expected.id);
            EXPECT_EQ(item->GetItemLabel(), expected.label);
            EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
            EXPECT_TRUE(item->GetHelp().empty());
            EXPECT_TRUE(item->IsEnabled());
        }
    }
}

TEST(MainWindow, ViewItemsDoNothing)
{
    MarkWindow();
    for (int id = ID_MENUITEM_METADATA; id <= ID_MENUITEM_STRUCTURED_TEXT; ++id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(MainWindow());
        EXPECT_FALSE(MainWindow()->ProcessWindowEvent(event)) << id;
        ProcessEvents();
    }
    ExpectWindowMarked();
}

TEST(ParseTextFromFile, ShowsTextWithThePathAsTitle)
{
    const struct
    {
        const char* file;
        const char* expected;
    } cases[] = {
        {"hello.txt", "Quarvel plain fixture"},
        {"hello.pdf", "Quarvel PDF fixture"},
        {"hello.docx", "Quarvel DOCX fixture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        MarkWindow();
        const wxString path = Fixture(c.file);
        MainWindow()->ParseTextFromFile(path);
        ProcessEvents();
        EXPECT_EQ(MainWindow()->GetTitle(), path);
        EXPECT_TRUE(TextView()->GetValue().Contains(c.expected)) << TextView()->GetValue();
        EXPECT_TRUE(TextView()->GetValue().Contains("The quick brown fox"));
    }
}

// The command line's document is read only once the window has been painted.
TEST(ParseTextFromFile, WhenShownWaitsForThePaint)
{
    MarkWindow();
    const wxString path = Fixture("hello.txt");
    MainWindow()->ParseTextFromFileWhenShown(path, /*name=*/"hello.txt");
    ExpectWindowMarked();

    MainWindow()->Refresh();
    for (int i = 0; i < 500 && MainWindow()->GetTitle() != path; ++i) {
        ProcessEvents();
        wxMilliSleep(10);
    }
    EXPECT_EQ(MainWindow()->GetTitle(), path);
    EXPECT_TRUE(TextView()->GetValue().Contains("Quarvel plain fixture"));
}

// A failed document changes nothing in the window; standard error names it
// and says why, in one line.
TEST(ParseTextFromFile, FailureChangesNothing)
{
    const wxString tooLong = "/" + wxString('x', 1100);
    const wxString empty = wxFileName::CreateTempFileName("quarvel");
    wxFile(empty, wxFile::write).Write("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10);
    const struct
    {
        wxString path;
        const char* reason;
    } cases[] = {
        {"/nonexistent/quarvel.txt", "no such file"},
        {tooLong, "no such file"},
        {wxFileName::GetTempDir(), "not a regular file"},
        {empty, "Apache Tika could not read it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        MarkWindow();
        StderrCapture captured;
        MainWindow()->ParseTextFromFile(c.path);
        ProcessEvents();
        ExpectWindowMarked();
        EXPECT_EQ(captured.Text(), "quarvel: " + std::string(c.path.utf8_str()) + ": " + c.reason + "\n");
    }
    wxRemoveFile(empty);
}

// Each of the engine's reasons has its line, naming the document with its
// bytes quoted; a stop for the program's end has none.
TEST(DocumentFailure, SaysWhyInOneLine)
{
    using Failure = Tika::Failure;
    const struct
    {
        Failure why;
        const char* line;
    } cases[] = {
        {Failure::NoSuchFile, "quarvel: d\\\\oc\\033]0;x\\a: no such file\n"},
        {Failure::NotRegularFile, "quarvel: d\\\\oc\\033]0;x\\a: not a regular file\n"},
        {Failure::CannotRead, "quarvel: d\\\\oc\\033]0;x\\a: cannot be read\n"},
        {Failure::NotUrl, "quarvel: d\\\\oc\\033]0;x\\a: not a URL\n"},
        {Failure::NotLocal, "quarvel: d\\\\oc\\033]0;x\\a: refused: not a file on this machine\n"},
        {Failure::Deadline, "quarvel: d\\\\oc\\033]0;x\\a: stopped at the deadline\n"},
        {Failure::TempBudget,
         "quarvel: d\\\\oc\\033]0;x\\a: stopped: its temporary files passed their budget\n"},
        {Failure::HeapBudget,
         "quarvel: d\\\\oc\\033]0;x\\a: needs more memory than the program may take\n"},
        {Failure::Unreadable, "quarvel: d\\\\oc\\033]0;x\\a: Apache Tika could not read it\n"},
        {Failure::Ending, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(DocumentFailureLine("d\\oc\x1B]0;x\a", c.why), wxString::FromUTF8(c.line));
    }
}

TEST(ParseTextFromFile, ShowsCharactersBeyondTheBmp)
{
    const wxString path = wxFileName::CreateTempFileName("quarvel");
    const std::string text = "Smile \xF0\x9F\x98\x80 please";
    wxFile(path, wxFile::write).Write(text.data(), text.size());
    MainWindow()->ParseTextFromFile(path);
    wxRemoveFile(path);
    EXPECT_TRUE(TextView()->GetValue().Contains(wxString::FromUTF8(text.c_str())))
        << TextView()->GetValue();
}

// A text longer than the engine's limit shows its first characters, and a
// line of the program's own that says where it was cut; a text of exactly
// the limit shows whole.
TEST(ParseTextFromFile, LongTextEndsInALineSayingItWasCut)
{
    const int limit = Tika::kMaxTextCharacters;
    // In English (the C locale this test runs in), its number grouped.
    const wxString note = "[The text is cut here, after its first 10,000,000 characters.]";
    std::string text;
    text.reserve(std::size_t(limit) + 100);
    int line = 0;
    while (text.size() < std::size_t(limit) - 100)
        text += "line " + std::to_string(line++) + " of a long document\n";
    // The first limit - 1 characters end a line, and so do the first limit.
    text += std::string(std::size_t(limit) - 2 - text.size(), 'x') + "\n\n";
    while (text.size() < std::size_t(limit) + 50)
        text += "line " + std::to_string(line++) + " of a long document\n";

    const struct
    {
        const char* what;
        std::size_t size;
        wxString shown;
    } cases[] = {
        // Tika ends a plain text with one more line break.
        {"exactly the limit", std::size_t(limit) - 1,
         wxString::FromUTF8(text.data(), std::size_t(limit) - 1) + "\n"},
        // Only Tika's line break lies past the limit: nothing is missing.
        {"a document of exactly the limit", std::size_t(limit),
         wxString::FromUTF8(text.data(), std::size_t(limit))},
        {"past the limit", text.size(), wxString::FromUTF8(text.data(), std::size_t(limit)) + note},
    };
    const wxString path = wxFileName::CreateTempFileName("quarvel");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(text[c.size - 1], '\n');
        wxFile(path, wxFile::write).Write(text.data(), c.size);
        MarkWindow();
        MainWindow()->ParseTextFromFile(path);
        ProcessEvents();
        const wxString shown = TextView()->GetValue();
        EXPECT_EQ(shown.length(), c.shown.length());
        EXPECT_TRUE(shown == c.shown) << shown.Right(200);
    }
    wxRemoveFile(path);
}

// Under the C locale, which sets no way of grouping digits, the program's
// own English groups them as English does.
TEST(CutNote, GroupsTheDigitsInTheCLocale)
{
    const struct
    {
        long characters;
        const char* number;
    } cases[] = {
        {0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {123456, "123,456"},
        {1234567, "1,234,567"}, {10000000, "10,000,000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CutNote(c.characters),
                  wxString::Format("[The text is cut here, after its first %s characters.]",
                                   c.number));
    }
}

TEST(TextForView, ShowsNulAsItsSymbol)
{
    const struct
    {
        std::string utf8;
        const wchar_t* shown;
    } cases[] = {
        {"plain", L"plain"},
        {std::string("a\0b", 3), L"a\u2400b"},
        {std::string("\0\0", 2), L"\u2400\u2400"},
        {"\xF0\x9F\x98\x80", L"\U0001F600"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextForView(c.utf8.data(), c.utf8.size()), wxString(c.shown));
        TextView()->ChangeValue(TextForView(c.utf8.data(), c.utf8.size()));
        EXPECT_EQ(TextView()->GetValue(), wxString(c.shown));
    }
}

// Lines too long for GTK's text view, and runs of combining marks too long
// for it, are broken for the view; ordinary text is shown as it is.
TEST(TextForView, BreaksOnlyWhatTheViewCannotLayOut)
{
    const std::string acute = "\xCC\x81"; // U+0301 COMBINING ACUTE ACCENT
    const auto times = [](const std::string& s, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i)
            out += s;
        return out;
    };
    const std::size_t max = kViewMaxLineLength;
    const std::size_t word = kViewMaxWordLength;
    const std::size_t marks = kViewMaxCombiningMarks;
    const std::string longestLine = times("word ", max / 5);
    const std::string longestWord = times("a", word);
    const std::string han = "\xE6\xBC\xA2"; // an ideograph: lines may break after it
    const struct
    {
        const char* what;
        std::string utf8;
        std::string shown;
    } cases[] = {
        {"ordinary lines", "one\ntwo three\n", "one\ntwo three\n"},
        {"longest line", longestLine + "\n" + longestLine, longestLine + "\n" + longestLine},
        {"one character too long", longestLine + "x", longestLine + "\nx"},
        {"after the last space", times("word ", max / 5 - 1) + "abcdefgh",
         times("word ", max / 5 - 1) + "\nabcdefgh"},
        {"ideographs need no space", times(han, 3 * word), times(han, 3 * word)},
        {"after the last ideograph", times(han, max + 1), times(han, max) + "\n" + han},
        {"longest word", longestWord, longestWord},
        {"one letter too many", longestWord + "b", longestWord + "\nb"},
        {"a mark stays with its letter", longestWord + acute + "b", longestWord + acute + "\nb"},
        {"most marks", "a" + times(acute, marks) + "b", "a" + times(acute, marks) + "b"},
        {"one mark too many", "a" + times(acute, marks + 1) + "b",
         "a" + times(acute, marks) + "\n" + acute + "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString shown = TextForView(c.utf8.data(), c.utf8.size());
        EXPECT_TRUE(shown == wxString::FromUTF8(c.shown.data(), c.shown.size()));
        TextView()->ChangeValue(shown);
        EXPECT_TRUE(TextView()->GetValue() == shown);
    }
}

// Texts of the kinds that froze the view: each line and each run of marks
// within bounds afterwards, and no character lost.
TEST(TextForView, KeepsEveryCharacterOfHugeLines)
{
    std::string words;
    for (int i = 0; words.size() < 3000000; ++i)
        words += i % 7 == 0 ? "quarvel, " : "text ";
    std::string zalgo = "Z";
    for (int i = 0; i < 50000; ++i)
        zalgo += "\xCC\x81";
    std::string cjk;
    while (cjk.size() < 3000000)
        cjk += "\xE6\xBC\xA2\xE5\xAD\x97";
    const std::string inputs[] = {words, std::string(2000000, 'Z'), zalgo, zalgo + words, cjk};
    for (const std::string& input : inputs) {
        const wxString original = wxString::FromUTF8(input.data(), input.size());
        const wxString shown = TextForView(input.data(), input.size());
        std::size_t line = 0;
        std::size_t longestLine = 0;
        for (const wxUniChar c : shown) {
            line = c == '\n' ? 0 : line + 1;
            longestLine = std::max(longestLine, line);
        }
        EXPECT_LE(longestLine, kViewMaxLineLength + kViewMaxCombiningMarks);
        EXPECT_GT(shown.Freq('\n'), original.Freq('\n'));
        wxString joined = shown;
        joined.Replace("\n", "");
        EXPECT_TRUE(joined == original);
    }
}

TEST(WindowIcon, LoadsOnlyItsOwnFile)
{
    EXPECT_TRUE(MainWindow()->GetIconResource("Quarvel.ico").IsOk());
    EXPECT_FALSE(MainWindow()->GetIconResource("quarvel.ico").IsOk());
    EXPECT_FALSE(MainWindow()->GetIconResource("other").IsOk());
}

TEST(WindowIcon, ComesFromTheProgramsFolderWhateverTheWorkingDirectory)
{
    class Collector : public wxLog
    {
    public:
        int errors = 0;

    protected:
        void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override
        {
            if (level <= wxLOG_Error)
                ++errors;
        }
    } collector;

    // A folder without any icon file, as a user's document folder is.
    const wxString here = wxGetCwd();
    wxSetWorkingDirectory(wxFileName::GetTempDir());
    wxLog* previous = wxLog::SetActiveTarget(&collector);
    const wxIcon icon = MainWindow()->GetIconResource("Quarvel.ico");
    wxLog::SetActiveTarget(previous);
    wxSetWorkingDirectory(here);

    EXPECT_TRUE(icon.IsOk());
    EXPECT_EQ(collector.errors, 0);
}

// Closing the window is how a user ends the program: the window goes, and
// with it the engine and its Java VM.
TEST(Shutdown, ClosingTheWindowDestroysTheVm)
{
    using GetCreatedJavaVMs = jint(JNICALL*)(JavaVM**, jsize, jsize*);
    const auto getCreated =
        reinterpret_cast<GetCreatedJavaVMs>(dlsym(RTLD_DEFAULT, "JNI_GetCreatedJavaVMs"));
    ASSERT_NE(getCreated, nullptr);
    JavaVM* vm = nullptr;
    jsize count = -1;
    ASSERT_EQ(getCreated(&vm, 1, &count), JNI_OK);
    ASSERT_EQ(count, 1);

    MainWindow()->Close();
    ProcessEvents();
    EXPECT_EQ(wxTheApp->GetTopWindow(), nullptr);
    ASSERT_EQ(getCreated(&vm, 1, &count), JNI_OK);
    EXPECT_EQ(count, 0);
}

// A long text reaches the view whole, a piece at a time, and what the user
// did to the view meanwhile stays: the caret and the selection where they
// were put, except that a caret or a selection's end at the end of what had
// arrived goes on with the text to its end. The window is told once the
// text has all arrived.
TEST(DocumentView, LongTextArrivesWholeAndTheCaretStays)
{
    std::string line;
    for (int i = 0; i < 20; ++i)
        line += "word" + std::to_string(i) + ' ';
    std::string text;
    for (int i = 0; text.size() < 4 * DocumentView::kPieceLength; ++i)
        text += std::to_string(i) + ' ' + line + '\n';
    text += "the end";
    const wxString whole = wxString::FromUTF8(text.data(), text.size());
    const long end = long(whole.length());

    // -1: the end of the first piece.
    const struct
    {
        const char* what;
        long from;
        long to;
        long selectedFrom;
        long selectedTo;
    } cases[] = {
        {"caret at the start", 0, 0, 0, 0},
        {"a selection", 10, 20, 10, 20},
        {"caret at the end of the first piece", -1, -1, end, end},
        {"a selection to the end of the first piece", 10, -1, 10, end},
    };
    int arrivals = 0;
    const auto countArrival = [&](wxCommandEvent& event) {
        ++arrivals;
        event.Skip();
    };
    MainWindow()->Bind(DOCUMENT_ARRIVED, countArrival);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        arrivals = 0;
        DocumentView view(TextView());
        view.Show(whole);
        ASSERT_TRUE(view.Arriving());
        const long firstPiece = TextView()->GetLastPosition();
        ASSERT_LT(firstPiece, end);
        const long from = c.from < 0 ? firstPiece : c.from;
        const long to = c.to < 0 ? firstPiece : c.to;
        TextView()->SetSelection(from, to);
        ProcessEvents();
        EXPECT_FALSE(view.Arriving());
        EXPECT_EQ(arrivals, 1);
        EXPECT_EQ(TextView()->GetLastPosition(), end);
        EXPECT_TRUE(TextView()->GetValue() == whole);
        long selectedFrom = -1;
        long selectedTo = -1;
        TextView()->GetSelection(&selectedFrom, &selectedTo);
        EXPECT_EQ(selectedFrom, c.selectedFrom);
        EXPECT_EQ(selectedTo, c.selectedTo);
    }
    MainWindow()->Unbind(DOCUMENT_ARRIVED, countArrival);
    TextView()->ChangeValue(wxEmptyString);
}

// A selection that reaches the end of what has arrived stands for the whole
// rest of the text: a copy, the primary selection and a cut take it all, and
// a cut leaves nothing still to arrive. The caret there stands for the
// document's end: typing goes after the text, Backspace takes its last
// character.
TEST(DocumentView, WhatTheUserDoesAtTheEndTakesTheWholeText)
{
    std::string text;
    for (int i = 0; text.size() < 3 * DocumentView::kPieceLength; ++i)
        text += "line " + std::to_string(i) + '\n';
    text += "the end";
    const wxString whole = wxString::FromUTF8(text.data(), text.size());
    const auto clipboardText = [](bool primary) {
        wxTextDataObject data;
        wxClipboardLocker locked;
        wxTheClipboard->UsePrimarySelection(primary);
        const bool got = wxTheClipboard->GetData(data);
        wxTheClipboard->UsePrimarySelection(false);
        return got ? data.GetText() : wxString("(nothing)");
    };

    DocumentView view(TextView());
    view.Show(whole);
    ASSERT_TRUE(view.Arriving());
    TextView()->SetSelection(5, TextView()->GetLastPosition());
    TextView()->Copy();
    EXPECT_TRUE(clipboardText(/*primary=*/false) == whole.substr(5));
    EXPECT_TRUE(clipboardText(/*primary=*/true) == whole.substr(5));
    EXPECT_TRUE(view.Arriving());

    TextView()->SetInsertionPointEnd();
    g_signal_emit_by_name(TextView()->GetConnectWidget(), "backspace");
    TextView()->WriteText("typed");
    ProcessEvents();
    EXPECT_TRUE(TextView()->GetValue() == whole.substr(0, whole.length() - 1) + "typed");

    view.Show(whole);
    TextView()->SetSelection(0, TextView()->GetLastPosition());
    TextView()->Cut();
    EXPECT_TRUE(clipboardText(/*primary=*/false) == whole);
    EXPECT_FALSE(view.Arriving());
    ProcessEvents();
    EXPECT_TRUE(TextView()->GetValue().empty());
}
