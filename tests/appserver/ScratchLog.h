#pragma once
// A call log written to a scratch file that a test reads back: what the workers and the inline calls
// report of their jobs' failures.

#include "appserver/logging/CallLog.h"

#include <cstdio>
#include <string>

namespace evolcusto::appserver::workers {

class ScratchLog {
public:
    ScratchLog() : m_file(std::tmpfile()), m_log(m_file) {}
    ~ScratchLog() { std::fclose(m_file); }
    ScratchLog(const ScratchLog&) = delete;
    ScratchLog& operator=(const ScratchLog&) = delete;

    logging::CallLog& log() { return m_log; }
    std::string text() const {
        std::string out;
        std::rewind(m_file);
        for (int c = std::fgetc(m_file); c != EOF; c = std::fgetc(m_file))
            out += static_cast<char>(c);
        return out;
    }

private:
    std::FILE* m_file;
    logging::CallLog m_log;
};

} // namespace evolcusto::appserver::workers
