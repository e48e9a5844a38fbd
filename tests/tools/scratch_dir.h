// A folder of a test's own under /tmp, removed with all it holds.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class ScratchDir
{
public:
    explicit ScratchDir(const std::string& name = "quarvel-test")
    {
        std::string pattern = "/tmp/" + name + "-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Empty when no folder could be made.
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
