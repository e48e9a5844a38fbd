// The program's entry. File names on this desktop are UTF-8 whatever the
// locale says, so the command line is decoded as UTF-8 first: under a bare C
// locale the toolkit's own decoding would turn "ü" into "Ã¼" and name a file
// that does not exist. An argument that is not UTF-8 is decoded the
// locale's way.
#include "quarvelapp.h"

#include <wx/init.h>
#include <wx/strconv.h>

#include <vector>

wxIMPLEMENT_APP_NO_MAIN(QuarvelApp);

int main(int argc, char** argv)
{
    std::vector<wxString> arguments;
    for (int i = 0; i < argc; ++i) {
        wxString argument = wxString::FromUTF8(argv[i]);
        if (argument.empty() && argv[i][0] != '\0')
            argument = wxString(argv[i], wxConvLocal);
        arguments.push_back(argument);
    }

    std::vector<wxChar*> wideArgv;
    for (wxString& argument : arguments)
        wideArgv.push_back(const_cast<wxChar*>(argument.wc_str()));
    wideArgv.push_back(nullptr);

    return wxEntry(argc, wideArgv.data());
}
