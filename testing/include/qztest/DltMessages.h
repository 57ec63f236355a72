/*
 * Loading runs in two passes: the first indexes the file, the second loads one message at a time
 * by its index and keeps those whose application id matches exactly. Each kept message becomes a
 * value that owns its strings and shares its decoded arguments, so results outlive the reader. The
 * accessors take an argument index and answer empty or 0 beyond the last one.
 */
#pragma once

// Reads a DLT file (as dlt-receive stores it) with the DLT library's own file reader, arguments
// decoded by the logging core.

#include "log/ExtendedHeader.h"

#include <dlt/dlt_common.h>

#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qztest {

// One message as the daemon forwarded it.
struct DltReceived {
    std::string m_ApplicationId;
    std::string m_ContextId;
    int m_Level = 0;
    bool m_IsLog = false;
    std::vector<std::shared_ptr<qz::base::log::Argument>> m_Arguments;

    std::string text(size_t i) const {
        return i < m_Arguments.size() ? m_Arguments[i]->toText() : std::string();
    }
    std::string bytes(size_t i) const {
        if (i >= m_Arguments.size()) return std::string();
        const auto& data = m_Arguments[i]->m_Data;
        return std::string(data.begin(), data.end());
    }
    // 0 also stands for an argument that is not a StaticArgument.
    uint32_t typeInfo(size_t i) const {
        auto* argument =
            i < m_Arguments.size()
                ? dynamic_cast<const qz::base::log::StaticArgument*>(m_Arguments[i].get())
                : nullptr;
        return argument != nullptr ? argument->typeInfo() : 0;
    }
};

// The messages of the file from the given application; none while the file is missing or empty.
inline std::vector<DltReceived> readDltMessages(const std::string& path, const std::string& application) {
    // DLT ids are four bytes, zero-padded but unterminated when full, so the length is capped at
    // 4.
    const auto id = [](const char* raw) { return std::string(raw, strnlen(raw, 4)); };
    std::vector<DltReceived> out;
    DltFile file;
    if (dlt_file_init(&file, 0) < 0) return out;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && info.st_size > 0 &&
        dlt_file_open(&file, path.c_str(), 0) >= 0) {
        // Each successful read indexes one more message and raises file.counter, the bound of the
        // loop below.
        while (dlt_file_read(&file, 0) >= DLT_RETURN_OK) {
        }
        for (int i = 0; i < file.counter; ++i) {
            if (dlt_file_message(&file, i, 0) < DLT_RETURN_OK) continue;
            // This one buffer is reused for every index, so anything kept must be copied out
            // before the next pass.
            DltMessage& msg = file.msg;
            if (msg.extendedheader == nullptr) continue;
            DltReceived message;
            message.m_ApplicationId = id(msg.extendedheader->apid);
            if (message.m_ApplicationId != application) continue;
            message.m_ContextId = id(msg.extendedheader->ctid);
            const uint8_t msin = msg.extendedheader->msin;
            // Bits 1-3 hold the message type and bits 4-7 the level: 0x41 gives type 0, a log
            // message, and level 4.
            message.m_IsLog = ((msin >> 1) & 0x7) == DLT_TYPE_LOG;
            message.m_Level = (msin >> 4) & 0xF;
            qz::base::log::ExtendedHeader header;
            header.m_MessageInfo = msin;
            header.m_ArgumentCount = msg.extendedheader->noar;
            std::istringstream payload(
                std::string(reinterpret_cast<const char*>(msg.databuffer), size_t(msg.datasize)));
            header.readArguments(0, uint32_t(msg.datasize), msg.standardheader->htyp, payload);
            message.m_Arguments = header.m_Arguments;
            out.push_back(std::move(message));
        }
    }
    dlt_file_free(&file, 0);
    return out;
}

}  // namespace qztest
