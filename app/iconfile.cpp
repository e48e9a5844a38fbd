#include "iconfile.h"

#include <wx/debug.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include <cstdint>
#include <vector>

namespace {

// More images than any icon file holds (one per size and colour depth).
constexpr unsigned kMostImages = 256;

std::uint32_t LittleEndian(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

// Whether the icon file's list of images is sound: a Windows icon of at most
// kMostImages images, each lying inside the file. The toolkit's decoder
// reads the whole list again for each image of a set of icons, which a file
// that claims 65,535 images would hold for minutes, and trusts the list's
// offsets and sizes; such a file never reaches it.
bool HasSoundImageList(const wxString& path)
{
    wxFile file;
    if (!file.Open(path))
        return false;
    const wxFileOffset size = file.Length();
    unsigned char header[6];
    if (size < 0 || file.Read(header, sizeof header) != ssize_t(sizeof header))
        return false;
    const std::uint32_t count = LittleEndian(header + 4, 2);
    if (LittleEndian(header, 2) != 0 || LittleEndian(header + 2, 2) != 1 || count == 0
        || count > kMostImages)
        return false;
    std::vector<unsigned char> list(16 * std::size_t(count));
    if (file.Read(list.data(), list.size()) != ssize_t(list.size()))
        return false;
    const std::uint64_t listEnd = sizeof header + list.size();
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t bytes = LittleEndian(&list[16 * i + 8], 4);
        const std::uint64_t offset = LittleEndian(&list[16 * i + 12], 4);
        if (offset < listEnd || offset + bytes > std::uint64_t(size))
            return false;
    }
    return true;
}

// Set by the assertion handler that stands in while an icon file is read.
// Icons are read on the GUI thread only.
bool g_decoderAsserted = false;

void NoteAssertion(const wxString&, int, const wxString&, const wxString&, const wxString&)
{
    g_decoderAsserted = true;
}

// Runs `read`, which reads the icon file at `path` and gives whether the
// result is usable, with the toolkit's complaints kept from the user.
// Gives whether it read the file, or else says why in `problem`.
template <class Read>
bool ReadQuietly(const wxString& path, wxString& problem, Read read)
{
    if (!wxFileName::FileExists(path)) {
        problem = wxString::Format("No window icon: %s is missing.", path);
        return false;
    }
    bool usable = false;
    {
        const wxLogNull quiet;
        g_decoderAsserted = false;
        const wxAssertHandler_t previous = wxSetAssertHandler(NoteAssertion);
        usable = HasSoundImageList(path) && read();
        wxSetAssertHandler(previous);
    }
    if (!usable || g_decoderAsserted) {
        problem = wxString::Format("No window icon: %s is not an icon that can be read.", path);
        return false;
    }
    return true;
}

} // namespace

wxString BesideProgramFile(const wxString& name)
{
    return wxFileName(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath(), name)
        .GetFullPath();
}

wxIcon ReadIconFile(const wxString& path, wxString& problem)
{
    wxIcon icon;
    if (!ReadQuietly(path, problem, [&] { return icon.LoadFile(path, wxBITMAP_TYPE_ICO) && icon.IsOk(); }))
        return wxNullIcon;
    return icon;
}

wxIconBundle ReadIconBundleFile(const wxString& path, wxString& problem)
{
    wxIconBundle icons;
    if (!ReadQuietly(path, problem, [&] {
            icons.AddIcon(path, wxBITMAP_TYPE_ICO);
            return !icons.IsEmpty();
        }))
        return wxIconBundle();
    return icons;
}
