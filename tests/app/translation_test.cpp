// The window under a Japanese locale: its texts come from the ja catalog.
#include "cutnote.h"
#include "gui_test.h"
#include "modal_hook.h"

#include <gtest/gtest.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/filedlg.h>

#include <gtk/gtk.h>

// Notes what GTK's file dialog shows as its title and as the name of its
// filter, then cancels it.
class NoteFileDialogTexts : public wxExpectModalBase<wxFileDialog>
{
public:
    // Holds references because OnInvoked is const: it cannot assign to plain members, but it can
    // write through these. The caller's strings must outlive the expectation.
    NoteFileDialogTexts(std::string& title, std::string& filter)
        : m_title(title)
        , m_filter(filter)
    {
    }

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        // Read from the GTK widget and not from the wxFileDialog, so that the test sees the text
        // GTK itself holds.
        m_title = gtk_window_get_title(GTK_WINDOW(dialog->GetHandle()));
        GtkFileFilter* filter = gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(dialog->GetHandle()));
        // GTK gives null when no filter is set; the empty name then fails the test's comparison.
        m_filter = filter != nullptr ? gtk_file_filter_get_name(filter) : "";
        return wxID_CANCEL;
    }

private:
    std::string& m_title;
    std::string& m_filter;
};

TEST(Translation, MenusComeFromTheJapaneseCatalog)
{
    const struct
    {
        int id;
        const char* label;
    } items[] = {
        {ID_MENUITEM_OPEN_FILE, "ファイルを開く(&O)"},
        {ID_MENUITEM_OPEN_URL, "URL を開く(&U)"},
        {ID_MENUITEM_CLOSE, "閉じる(&C)"},
        {ID_MENUITEM_METADATA, "メタデータ(&M)"},
        {ID_MENUITEM_STRUCTURED_TEXT, "構造化テキスト(&S)"},
        {ID_MENUITEM_ABOUT, "Quarvel について(&A)"},
    };
    wxMenuBar* bar = MainWindow()->GetMenuBar();
    // GetMenuLabel and GetItemLabel keep the & of the access key, so a translation with another
    // key fails too.
    EXPECT_EQ(bar->GetMenuLabel(0), wxString::FromUTF8("ファイル(&F)"));
    EXPECT_EQ(bar->GetMenuLabel(1), wxString::FromUTF8("表示(&V)"));
    EXPECT_EQ(bar->GetMenuLabel(2), wxString::FromUTF8("ヘルプ(&H)"));
    for (const auto& item : items)
        EXPECT_EQ(bar->FindItem(item.id)->GetItemLabel(), wxString::FromUTF8(item.label));

    EXPECT_EQ(wxGetTranslation("Cannot find JRE. Please Install Java Runtime."),
              wxString::FromUTF8("JRE が見つかりません。Java ランタイムをインストールしてください。"));
    // wxGetTranslation returns its argument when the catalog has no entry, so this also holds for
    // a title that has no translation.
    EXPECT_EQ(MainWindow()->GetTitle(), wxGetTranslation("Quarvel"));
}

TEST(Translation, AboutTextsComeFromTheJapaneseCatalog)
{
    EXPECT_EQ(wxGetTranslation("1.4.4 Alpha"), wxString::FromUTF8("1.4.4 アルファ版"));
    // The message to look up holds a character outside ASCII; as a wide literal it needs no
    // conversion that depends on the locale.
    EXPECT_EQ(wxGetTranslation(L"Quarvel 1.4 is Apache Tika\u2122 's Wrapper Application."),
              wxString::FromUTF8("Quarvel 1.4 は Apache Tika™ のラッパーアプリケーションです。"));
}

TEST(Translation, FileDialogTextsComeFromTheJapaneseCatalog)
{
    std::string title, filter;
    // Sends the command that the menu item would send. The handler runs inside ProcessWindowEvent,
    // so both strings are filled once wxTEST_DIALOG is done.
    wxCommandEvent event(wxEVT_MENU, ID_MENUITEM_OPEN_FILE);
    event.SetEventObject(MainWindow());
    wxTEST_DIALOG(MainWindow()->ProcessWindowEvent(event), NoteFileDialogTexts(title, filter));
    EXPECT_EQ(title, "ファイルを選択");
    EXPECT_EQ(filter, "ファイル (*)");
}

// The note that ends a cut text, its number written as Japanese writes it.
TEST(Translation, CutNoteIsJapanese)
{
    EXPECT_EQ(CutNote(10000000),
              wxString::FromUTF8("[テキストはここで打ち切られています。最初の 10,000,000 文字だけを表示しています。]"));
}
