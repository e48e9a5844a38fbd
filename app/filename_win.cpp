/*
 * Encodes paths and arguments alike as UTF-8, so equal text gives equal bytes.
 */
#include "filename.h"

std::string FileNameBytes(const wxString& path)
{
    return std::string(path.utf8_str());
}

wxString FileNameFromArgument(const wxString& argument)
{
    return argument;
}

std::string ArgumentBytes(const wxString& argument)
{
    return std::string(argument.utf8_str());
}
