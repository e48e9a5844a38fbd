// Everything written to this process's standard error (file descriptor 2,
// which the Java VM's System.err writes to as well) while a capture lives.
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

class StderrCapture
{
public:
    StderrCapture()
    {
        std::fflush(stderr);
        m_file = std::tmpfile();
        m_saved = dup(2);
        if (m_file != nullptr && m_saved >= 0)
            dup2(fileno(m_file), 2);
    }
    ~StderrCapture()
    {
        Restore();
        if (m_file != nullptr)
            std::fclose(m_file);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Ends the capture and gives what was written.
    std::string Text()
    {
        Restore();
        if (m_file == nullptr)
            return "(standard error not captured)";
        std::string text;
        std::rewind(m_file);
        for (int c; (c = std::fgetc(m_file)) != EOF;)
            text += char(c);
        return text;
    }

private:
    void Restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
    }

    std::FILE* m_file = nullptr;
    int m_saved = -1;
};
