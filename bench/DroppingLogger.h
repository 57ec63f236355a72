/*
 * Replaces the process-wide message logger with one whose overrides ignore their arguments and
 * return true, so a benchmark calls install() before the logging it measures.
 */
#pragma once

// A log back end that drops everything: the benchmarks pay for formatting lines, not for output.

#include "log/IMessageLogger.h"
#include "log/LogGlobals.h"

#include <memory>
#include <string>

namespace qzbench {

class DroppingLogger : public qz::base::log::IMessageLogger {
public:
    // The mask is 0xD0F with the echo bit cleared, so the other bits of that value stay set while
    // console echo is off. The global logger holds the new object through a shared_ptr.
    static void install() {
        qz::base::log::setOutputMask(0xD0F & ~uint32_t(qz::base::log::OUTPUT_ECHO));
        qz::base::log::ensureGlobalContextLogging();
        qz::base::log::setMessageLogger(std::make_shared<DroppingLogger>());
    }
    // No override touches any state, so concurrent calls need no lock.
    bool registerContext(const std::shared_ptr<qz::base::log::Anchor>&, int, int) override { return true; }
    bool contextMessage(const std::shared_ptr<qz::base::log::Anchor>&, uint16_t, const std::string&, uint32_t,
                        const NDltTender::DltTender&) override {
        return true;
    }
    bool logText(const std::shared_ptr<qz::base::log::Anchor>&, const std::string&, const std::string&, int,
                 uint32_t, const NDltTender::DltTender&) override {
        return true;
    }
    // The message is never serialised here, so that cost stays out of the figures.
    bool logMessage(const std::shared_ptr<qz::base::log::Anchor>&, int, const google::protobuf::MessageLite&,
                    const NDltTender::DltTender&) override {
        return true;
    }
    bool logBinary(const std::shared_ptr<qz::base::log::Anchor>&, uint32_t, const std::string&, int, uint32_t,
                   const NDltTender::DltTender&) override {
        return true;
    }
};

}  // namespace qzbench
