// A BL whose logger cannot be created does not start: it says so on standard error and answers
// its start with a failure. Its own process, so that no earlier test made the logger.

#include "qz_bl/PelliumBLImpl.h"

#include "LoggingSeams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using qz::sdk::PelliumBLImpl;

TEST(NoLogger, TheStartFailsWithAMessageOnStandardError) {
    qz::base::log::detail::setLoggerFactory(
        [] { return std::shared_ptr<qz::base::log::LoggerImplementation>(); });
    PelliumBLImpl* bl = PelliumBLImpl::instance();
    bl->setArguments({"--bl.deploy=/nonexistent/never-read.json"});

    testing::internal::CaptureStderr();
    const int result = bl->start();
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(PelliumBLImpl::START_FAILED, result);
    EXPECT_NE(std::string::npos, err.find("can't create logger with given DLT configuration")) << err;
    EXPECT_NE(std::string::npos,
              err.find("qz_bl: start failed: no logger could be created from section \"DLT\""))
        << err;
    EXPECT_EQ(0, bl->stop());
    bl->release();
    qz::base::log::detail::setLoggerFactory(nullptr);
}

}  // namespace
