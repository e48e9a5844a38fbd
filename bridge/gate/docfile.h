// A local document, opened before Apache Tika sees it: only a regular file is
// a document. A FIFO would block Java's open() for good, out of reach of any
// deadline, and a directory would give Java's listing of it as its "text".
#pragma once

#include <cstdint>
#include <string>

class DocumentFile
{
public:
    // Opens `path`, the file's name as the file system spells it, for reading
    // without waiting for anything (a FIFO without a writer included).
    explicit DocumentFile(const std::string& path);
    ~DocumentFile();
    DocumentFile(const DocumentFile&) = delete;
    DocumentFile& operator=(const DocumentFile&) = delete;

    // What the file system said of the path.
    enum class State
    {
        Regular,    // a regular file, opened for reading
        Missing,    // no such file (or no path that could name one)
        NotRegular, // a folder, a FIFO, a device, a socket
        Unreadable, // there, but it could not be opened for reading
    };
    State GetState() const { return m_state; }
    // Whether the path names a regular file that could be opened for reading.
    bool IsRegular() const { return m_state == State::Regular; }

    // A file URL naming the opened file itself, by its descriptor, valid
    // while this object lives; empty where the platform has none. Opened,
    // it gives the very file checked here, whatever bytes its path holds and
    // whatever has since been put in its place. It ends in a number, not in
    // the file's name.
    std::string DescriptorUrl() const;

    // The file's size in bytes when it was opened (0 for anything but a
    // regular file).
    std::uintmax_t Bytes() const { return m_bytes; }

    // The file's own name: the path's last part, as the path spells it.
    const std::string& Name() const { return m_name; }

    // The local path that the path of a file URL names, once its escapes are
    // decoded (on Windows "/C:/docs/a.pdf" is "C:/docs/a.pdf").
    static std::string PathOfUrlPath(const std::string& decoded);

private:
    std::intptr_t m_handle;
    std::string m_name;
    State m_state = State::Missing;
    std::uintmax_t m_bytes = 0;
};
