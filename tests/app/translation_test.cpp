// The window under a Japanese locale: its texts come from the ja catalog.
#include "gui_test.h"

#include <gtest/gtest.h>
#include <wx/intl.h>
#include <wx/menu.h>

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
    EXPECT_EQ(bar->GetMenuLabel(0), wxString::FromUTF8("ファイル(&F)"));
    EXPECT_EQ(bar->GetMenuLabel(1), wxString::FromUTF8("表示(&V)"));
    EXPECT_EQ(bar->GetMenuLabel(2), wxString::FromUTF8("ヘルプ(&H)"));
    for (const auto& item : items)
        EXPECT_EQ(bar->FindItem(item.id)->GetItemLabel(), wxString::FromUTF8(item.label));

    EXPECT_EQ(wxGetTranslation("Cannot find JRE. Please Install Java Runtime."),
              wxString::FromUTF8("JRE が見つかりません。Java ランタイムをインストールしてください。"));
    EXPECT_EQ(MainWindow()->GetTitle(), wxGetTranslation("Quarvel"));
}

TEST(Translation, AboutTextsComeFromTheJapaneseCatalog)
{
    EXPECT_EQ(wxGetTranslation("1.4.4 Alpha"), wxString::FromUTF8("1.4.4 アルファ版"));
    EXPECT_EQ(wxGetTranslation(L"Quarvel 1.4 is Apache Tika\u2122 's Wrapper Application."),
              wxString::FromUTF8("Quarvel 1.4 は Apache Tika™ のラッパーアプリケーションです。"));
}
