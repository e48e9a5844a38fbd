#include "docfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

DocumentFile::DocumentFile(const std::string& path)
    : m_handle(-1)
{
    const std::size_t slash = path.rfind('/');
    m_name = slash == std::string::npos ? path : path.substr(slash + 1);
    m_handle = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_handle < 0) {
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            m_state = State::Missing;
            break;
        case ENXIO: // a socket, or a device without its driver
        case ENODEV:
            m_state = State::NotRegular;
            break;
        default:
            m_state = State::Unreadable;
        }
        return;
    }
    struct stat st;
    if (fstat(int(m_handle), &st) != 0)
        m_state = State::Unreadable;
    else
        m_state = S_ISREG(st.st_mode) ? State::Regular : State::NotRegular;
    if (m_state == State::Regular)
        m_bytes = std::uintmax_t(st.st_size);
}

DocumentFile::~DocumentFile()
{
    if (m_handle >= 0)
        close(int(m_handle));
}

std::string DocumentFile::DescriptorUrl() const
{
    if (m_handle < 0)
        return {};
    // Opening the descriptor's own link opens the file it holds, not
    // whatever the path names by then: a file swapped for a FIFO after the
    // check would block Java's open in the kernel, out of reach of any stop.
    return "file:///proc/self/fd/" + std::to_string(m_handle);
}

std::string DocumentFile::PathOfUrlPath(const std::string& decoded)
{
    return decoded;
}
