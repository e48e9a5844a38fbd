// Texts that the toolkit's own dialogs look up through the translation
// function. The toolkit's catalog is never loaded, so these come from the
// program's: the simple About box of Windows is captioned "About <name>" and
// gives the version as "Version <version>"; the file dialog names its filter
// of every file "Files (*)" under GTK.
#include <wx/translation.h>

namespace {

[[maybe_unused]] const char* const toolkitTexts[] = {
    wxTRANSLATE("About %s"),
    wxTRANSLATE("Version "),
    wxTRANSLATE("Files (%s)"),
};

} // namespace
