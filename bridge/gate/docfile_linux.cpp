#include "docfile.h"

#include "fileurl.h"
#include "mutf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

DocumentFile::DocumentFile(const std::string& path)
    : m_handle(-1)
{
    // The folder is opened first and the file inside it, so that a URL can
    // name the very file checked here by its own name (see DescriptorUrl).
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    m_name = slash == std::string::npos ? path : path.substr(slash + 1);
    m_folder = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0)
        return;
    m_handle = openat(int(m_folder), m_name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    m_regular = m_handle >= 0 && fstat(int(m_handle), &st) == 0 && S_ISREG(st.st_mode);
}

DocumentFile::~DocumentFile()
{
    if (m_handle >= 0)
        close(int(m_handle));
    if (m_folder >= 0)
        close(int(m_folder));
}

std::string DocumentFile::DescriptorUrl() const
{
    if (m_handle < 0)
        return {};
    // Java opens the file again through the descriptor's own link, which
    // names it whatever bytes its path holds. Apache Tika takes the
    // document's name, which its type detection uses, from the URL's end.
    const std::string fd = "proc/self/fd/";
    if (!IsUtf8(m_name))
        return "file:///" + fd + std::to_string(m_handle);
    const std::string inFolder = fd + std::to_string(m_folder) + "/" + m_name;
    char url[kFileUrlBufferBytes];
    if (ComposeFileUrl(inFolder.c_str(), url, sizeof url) < 0)
        return {};
    return url;
}

std::string DocumentFile::PathOfUrlPath(const std::string& decoded)
{
    return decoded;
}
