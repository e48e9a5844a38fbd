// The program's entry. The toolkit would decode the command line in the C
// library's locale, which under a bare C locale misreads every name that is
// not ASCII; and file names are bytes that need not be text in any encoding
// at all. So every argument is decoded losslessly (CommandLineConv), and the
// application turns the document's argument back into its bytes.
#include "quarvelapp.h"

#include <wx/init.h>

#include <vector>

wxIMPLEMENT_APP_NO_MAIN(QuarvelApp);

int main(int argc, char** argv)
{
    std::vector<wxString> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.emplace_back(argv[i], CommandLineConv());

    std::vector<wxChar*> wideArgv;
    for (wxString& argument : arguments)
        wideArgv.push_back(const_cast<wxChar*>(argument.wc_str()));
    wideArgv.push_back(nullptr);

    return wxEntry(argc, wideArgv.data());
}
