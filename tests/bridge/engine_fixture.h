// What the engine tests share: the one engine of the test process, made before
// the first test and deleted after the last (a process can create one Java VM
// only), and the record of one extraction.
#pragma once

#include "tika.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

inline Tika* g_engine = nullptr;

class EngineEnvironment : public testing::Environment
{
public:
    // `beforeStart` runs just before the VM is created (to set what it must
    // see), `afterStart` just after.
    explicit EngineEnvironment(std::function<void()> beforeStart = {},
                               std::function<void()> afterStart = {})
        : m_beforeStart(std::move(beforeStart))
        , m_afterStart(std::move(afterStart))
    {
    }
    void SetUp() override
    {
        if (m_beforeStart)
            m_beforeStart();
        g_engine = new Tika;
        if (m_afterStart)
            m_afterStart();
    }
    void TearDown() override
    {
        delete g_engine;
        g_engine = nullptr;
    }

private:
    std::function<void()> m_beforeStart;
    std::function<void()> m_afterStart;
};

struct Extraction
{
    int result = -1;
    std::string text;
    bool terminated = false;       // the buffer holds a NUL after the text
    bool pointerUntouched = false; // on failure, the caller's pointer is left alone
};

// Runs one extraction, `call(&text)`, and takes what it gave.
template <typename Call>
Extraction Extract(Call call)
{
    char sentinel = 0;
    char* text = &sentinel;
    Extraction extraction;
    extraction.result = call(&text);
    if (extraction.result < 0) {
        extraction.pointerUntouched = text == &sentinel;
        return extraction;
    }
    const std::unique_ptr<char[]> owned(text);
    extraction.text.assign(text, std::size_t(extraction.result));
    extraction.terminated = text[extraction.result] == '\0';
    return extraction;
}

inline Extraction FromFile(const std::string& path)
{
    return Extract([&](char** text) { return g_engine->ParseTextFromFile(path.c_str(), text); });
}

inline Extraction FromUrl(const std::string& url)
{
    return Extract([&](char** text) { return g_engine->ParseText(url.c_str(), text); });
}
