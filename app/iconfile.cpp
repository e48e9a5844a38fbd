#include "iconfile.h"

#include "filename.h"
#include "quotedname.h"

#include <wx/debug.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// More images than any icon file holds (one per size and colour depth).
constexpr unsigned kMostImages = 256;
// The largest image the icon format has room for: its list gives each
// image's width and height in one byte each, 0 standing for 256.
constexpr std::uint32_t kLargestSide = 256;

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t LittleEndian(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

std::uint32_t BigEndian(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// Whether the image that starts with `head` (its first 32 bytes, or all of
// it when it is shorter: `size`) is one the icon format can hold: a PNG
// whose header says at most kLargestSide pixels each way, or a bitmap whose
// header says so (its height counts the image and its mask, twice the
// image's). The decoder trusts these headers, not the list's bytes, and
// makes an image of the size they say: an 8000 x 8000 PNG of a few hundred
// kilobytes takes it a minute and most of a gigabyte.
bool HasIconSize(const unsigned char* head, std::uint32_t size)
{
    if (size >= 24 && std::equal(kPngSignature, kPngSignature + 8, head)) {
        // The first chunk is IHDR: its width and height, big-endian.
        if (BigEndian(head + 12, 4) != 0x49484452) // "IHDR"
            return false;
        const std::uint32_t width = BigEndian(head + 16, 4);
        const std::uint32_t height = BigEndian(head + 20, 4);
        return width >= 1 && width <= kLargestSide && height >= 1 && height <= kLargestSide;
    }
    if (size < 16)
        return false;
    const auto width = static_cast<std::int32_t>(LittleEndian(head + 4, 4));
    const auto height = static_cast<std::int32_t>(LittleEndian(head + 8, 4));
    return LittleEndian(head, 4) >= 12 && width >= 1 && std::uint32_t(width) <= kLargestSide
        && height != 0 && height != INT32_MIN
        && std::uint32_t(height < 0 ? -height : height) <= 2 * kLargestSide;
}

// Whether the icon file's list of images is sound: a Windows icon of at most
// kMostImages images, each lying inside the file, apart from every other,
// and of a size the format can hold. The toolkit's decoder reads the whole
// list again for each image of a set of icons, which a file that claims
// 65,535 images would hold for minutes, trusts the list's offsets and sizes,
// and decodes an image once for each entry that names it: a file whose 256
// entries all name one large PNG held it for minutes. Such a file never
// reaches it.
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
    std::vector<std::pair<std::uint64_t, std::uint64_t>> extents;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t bytes = LittleEndian(&list[16 * i + 8], 4);
        const std::uint64_t offset = LittleEndian(&list[16 * i + 12], 4);
        if (bytes == 0 || offset < listEnd || offset + bytes > std::uint64_t(size))
            return false;
        extents.emplace_back(offset, offset + bytes);
        unsigned char head[32];
        const std::uint32_t headBytes = std::uint32_t(std::min<std::uint64_t>(bytes, sizeof head));
        if (file.Seek(wxFileOffset(offset)) == wxInvalidOffset
            || file.Read(head, headBytes) != ssize_t(headBytes) || !HasIconSize(head, headBytes))
            return false;
    }
    std::sort(extents.begin(), extents.end());
    for (std::size_t i = 1; i < extents.size(); ++i)
        if (extents[i].first < extents[i - 1].second)
            return false;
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
        problem = wxString::Format("No window icon: %s is missing.", QuotedName(FileNameBytes(path)));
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
        problem = wxString::Format("No window icon: %s is not an icon that can be read.",
                                   QuotedName(FileNameBytes(path)));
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
