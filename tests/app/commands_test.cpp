// The window's commands, with the toolkit's modal dialogs driven by its
// testing hooks. An unmet or surprising dialog expectation fails the test.
#include "chosenpath.h"
#include "commandline.h"
#include "gui_test.h"
#include "modal_hook.h"
#include "loopback_http.h"
#include "quarvelapp.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

// Answers the URL prompt with `value` and the button `id`, checking that it
// asks as it should.
class ExpectUrlPrompt : public wxExpectModalBase<wxTextEntryDialog>
{
public:
    ExpectUrlPrompt(const wxString& value, int id)
        : m_value(value)
        , m_id(id)
    {
    }

protected:
    int OnInvoked(wxTextEntryDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetTitle(), "URL");
        EXPECT_EQ(dialog->GetValue(), "http://");
        dialog->SetValue(m_value);
        return m_id;
    }

private:
    wxString m_value;
    int m_id;
};

// Chooses `path` in the file dialog. GTK's chooser takes the name in only
// once its folder has loaded, so the expectation waits for that before it
// answers. The name goes to GTK as the file system spells it, since the
// toolkit's SetPath would spell it in UTF-8.
class ExpectFileChoice : public wxExpectModalBase<wxFileDialog>
{
public:
    ExpectFileChoice(const wxString& path, int id)
        : m_path(path)
        , m_id(id)
    {
    }

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog->GetHandle());
        gtk_file_chooser_set_filename(chooser, m_path.fn_str());
        for (int i = 0; i < 500 && ChosenPath(*dialog) != m_path; ++i) {
            while (gtk_events_pending())
                gtk_main_iteration();
            g_usleep(10000);
        }
        EXPECT_EQ(ChosenPath(*dialog), m_path);
        return m_id;
    }

private:
    wxString m_path;
    int m_id;
};

namespace {

void Choose(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(MainWindow());
    EXPECT_TRUE(MainWindow()->ProcessWindowEvent(event));
}

void ShowFixture(const char* name)
{
    MainWindow()->ParseTextFromFile(Fixture(name));
    ASSERT_EQ(MainWindow()->GetTitle(), Fixture(name));
}

} // namespace

TEST(OpenFile, ShowsTheChosenFile)
{
    ShowFixture("hello.txt");
    wxTEST_DIALOG(Choose(ID_MENUITEM_OPEN_FILE),
                  ExpectFileChoice(Fixture("hello.odt"), wxID_OK));
    EXPECT_EQ(MainWindow()->GetTitle(), Fixture("hello.odt"));
    EXPECT_TRUE(TextView()->GetValue().Contains("Quarvel ODT fixture"));
}

TEST(OpenFile, CancelChangesNothing)
{
    ShowFixture("hello.txt");
    const wxString before = TextView()->GetValue();
    wxTEST_DIALOG(Choose(ID_MENUITEM_OPEN_FILE),
                  ExpectFileChoice(Fixture("hello.odt"), wxID_CANCEL));
    EXPECT_EQ(MainWindow()->GetTitle(), Fixture("hello.txt"));
    EXPECT_EQ(TextView()->GetValue(), before);
}

TEST(OpenUrl, ShowsTheUrlsTextAndKeepsTheTitle)
{
    const LoopbackHttpServer server("Quarvel over HTTP\n", "text/plain; charset=UTF-8");
    ASSERT_TRUE(server.IsListening());
    ShowFixture("hello.txt");

    wxTEST_DIALOG(Choose(ID_MENUITEM_OPEN_URL),
                  ExpectUrlPrompt(wxString(server.Url("/notes.txt")), wxID_OK));
    EXPECT_EQ(server.Requests(), 1);
    EXPECT_EQ(MainWindow()->GetTitle(), Fixture("hello.txt"));
    EXPECT_TRUE(TextView()->GetValue().Contains("Quarvel over HTTP")) << TextView()->GetValue();
}

TEST(OpenUrl, WhatCannotBeReadChangesNothing)
{
    const struct
    {
        const char* what;
        const char* value;
        int button;
    } cases[] = {
        {"cancelled", "http://127.0.0.1:1/ignored", wxID_CANCEL},
        {"no protocol", "example.org/index.html", wxID_OK},
        {"nobody listening", "http://127.0.0.1:1/x", wxID_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShowFixture("hello.txt");
        const wxString before = TextView()->GetValue();
        wxTEST_DIALOG(Choose(ID_MENUITEM_OPEN_URL), ExpectUrlPrompt(c.value, c.button));
        EXPECT_EQ(MainWindow()->GetTitle(), Fixture("hello.txt"));
        EXPECT_EQ(TextView()->GetValue(), before);
    }
}

// Dropped on the window or on the view that covers it, the first file is shown.
TEST(DropFiles, ShowsTheFirstFile)
{
    for (wxWindow* target : {static_cast<wxWindow*>(MainWindow()),
                             static_cast<wxWindow*>(TextView())}) {
        SCOPED_TRACE(target->GetName());
        ShowFixture("hello.txt");
        // The event owns, and deletes, its array of names.
        wxDropFilesEvent event(wxEVT_DROP_FILES, 2,
                               new wxString[2]{Fixture("hello.docx"), Fixture("hello.pdf")});
        event.SetEventObject(target);
        target->ProcessWindowEvent(event);
        // Read once the drop has been answered, from the event loop.
        ProcessEvents();
        EXPECT_EQ(MainWindow()->GetTitle(), Fixture("hello.docx"));
        EXPECT_TRUE(TextView()->GetValue().Contains("Quarvel DOCX fixture"));

        const wxString before = TextView()->GetValue();
        wxDropFilesEvent none(wxEVT_DROP_FILES, 0, nullptr);
        none.SetEventObject(target);
        target->ProcessWindowEvent(none);
        ProcessEvents();
        EXPECT_EQ(MainWindow()->GetTitle(), Fixture("hello.docx"));
        EXPECT_EQ(TextView()->GetValue(), before);
    }
}

// A file is found by the bytes of its name, UTF-8 or not (a Latin-1 name
// from an old archive), however it is opened. The toolkit decodes file
// names so that their bytes can be had back; the title shows that decoding.
TEST(FileNames, OpenByTheirBytes)
{
    const ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const struct
    {
        const char* what;
        const char* name;
    } names[] = {
        {"UTF-8", "caf\xC3\xA9.txt"},
        {"Latin-1", "caf\xE9.txt"},
        {"not text at all", "\xFF\xFE\x80.txt"},
    };
    const struct
    {
        const char* how;
        std::function<void(const wxString&)> open;
    } ways[] = {
        {"ParseTextFromFile", [](const wxString& path) { MainWindow()->ParseTextFromFile(path); }},
        {"Open File",
         [](const wxString& path) {
             wxTEST_DIALOG(Choose(ID_MENUITEM_OPEN_FILE), ExpectFileChoice(path, wxID_OK));
         }},
        {"drop",
         [](const wxString& path) {
             wxDropFilesEvent event(wxEVT_DROP_FILES, 1, new wxString[1]{path});
             event.SetEventObject(TextView());
             TextView()->ProcessWindowEvent(event);
             ProcessEvents();
         }},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.what);
        const std::string bytes = scratch.path().native() + "/" + n.name;
        std::ofstream(bytes) << "Found by the bytes of its name\n";
        const wxString path(bytes.c_str(), *wxConvFileName);
        ASSERT_EQ(std::string(path.fn_str()), bytes);
        for (const auto& w : ways) {
            SCOPED_TRACE(w.how);
            ShowFixture("hello.txt");
            w.open(path);
            EXPECT_EQ(MainWindow()->GetTitle(), path);
            EXPECT_TRUE(TextView()->GetValue().Contains("Found by the bytes of its name"))
                << TextView()->GetValue();
        }
    }
}

// The command line is decoded so that each argument's bytes come back
// exactly, and turn into the same file name as the toolkit's own decoding.
TEST(FileNames, CommandLineKeepsEveryArgumentsBytes)
{
    for (const std::string bytes :
         {"/tmp/caf\xC3\xA9.txt", "/tmp/caf\xE9.txt", "\xFF\xFE", "plain", ""}) {
        const wxString argument(bytes.c_str(), CommandLineConv());
        EXPECT_EQ(argument.empty(), bytes.empty());
        const wxString name(argument.mb_str(CommandLineConv()), *wxConvFileName);
        EXPECT_EQ(std::string(name.fn_str()), bytes);
    }
}

// GTK shows its own about dialog, which the modal hooks do not see: it is
// looked for among the toolkit's windows.
TEST(About, ShowsNameVersionAndDescription)
{
    Choose(ID_MENUITEM_ABOUT);
    ProcessEvents();

    GtkAboutDialog* about = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w != nullptr; w = w->next) {
        if (GTK_IS_ABOUT_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
            about = GTK_ABOUT_DIALOG(w->data);
    }
    g_list_free(windows);
    ASSERT_NE(about, nullptr) << "no about dialog is shown";

    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(about)), "About Quarvel");
    EXPECT_STREQ(gtk_about_dialog_get_program_name(about), "Quarvel");
    EXPECT_STREQ(gtk_about_dialog_get_version(about), "1.4.4 Alpha");
    // The release named in the About box is the one the package is built as.
    EXPECT_STREQ(gtk_about_dialog_get_version(about), QUARVEL_VERSION " Alpha");
    EXPECT_STREQ(gtk_about_dialog_get_comments(about),
                 "Quarvel 1.4 is Apache Tika\u2122 's Wrapper Application.");
    EXPECT_NE(gtk_about_dialog_get_copyright(about), nullptr);

    // The logo is the program's icon, as the desktop's icon theme has it at
    // that size, rather than GTK's "missing image" sign.
    GdkPixbuf* logo = gtk_about_dialog_get_logo(about);
    ASSERT_NE(logo, nullptr) << "no logo; its icon name is "
                             << gtk_about_dialog_get_logo_icon_name(about);
    const int size = gdk_pixbuf_get_width(logo);
    EXPECT_GE(size, 48);
    EXPECT_EQ(gdk_pixbuf_get_height(logo), size);
    const std::string themed = QUARVEL_ICONS "/" + std::to_string(size) + "x" +
                               std::to_string(size) + "/apps/quarvel.png";
    GdkPixbuf* icon = gdk_pixbuf_new_from_file(themed.c_str(), nullptr);
    ASSERT_NE(icon, nullptr) << "no icon " << themed;
    ASSERT_EQ(gdk_pixbuf_get_n_channels(icon), gdk_pixbuf_get_n_channels(logo));
    int differing = 0;
    for (int y = 0; y < size; ++y) {
        const guchar* a = gdk_pixbuf_get_pixels(logo) + y * gdk_pixbuf_get_rowstride(logo);
        const guchar* b = gdk_pixbuf_get_pixels(icon) + y * gdk_pixbuf_get_rowstride(icon);
        for (int i = 0; i < size * gdk_pixbuf_get_n_channels(icon); ++i)
            differing += std::abs(a[i] - b[i]) > 2;
    }
    g_object_unref(icon);
    EXPECT_EQ(differing, 0) << "the logo is not the program's icon";

    gtk_dialog_response(GTK_DIALOG(about), GTK_RESPONSE_CLOSE);
    ProcessEvents();
}

TEST(CloseDeathTest, EndsTheProcessAtOnceWithStatusZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ShowFixture("hello.txt");
    EXPECT_EXIT(Choose(ID_MENUITEM_CLOSE), testing::ExitedWithCode(0), "");
}
