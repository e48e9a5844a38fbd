/*
 * Turns names into bytes and back, using the file system's converter or the command line's.
 */
#include "filename.h"

#include "commandline.h"

#include <wx/strconv.h>

std::string FileNameBytes(const wxString& path)
{
    return std::string(path.fn_str());
}

wxString FileNameFromArgument(const wxString& argument)
{
    return wxString(argument.mb_str(CommandLineConv()), *wxConvFileName);
}

std::string ArgumentBytes(const wxString& argument)
{
    // Kept in a variable so that data and length come from one conversion.
    const wxScopedCharBuffer bytes = argument.mb_str(CommandLineConv());
    return std::string(bytes.data(), bytes.length());
}
