// The sensor mounting angles: the gyro entries of the HMI's generic configuration turned into
// the record the engine's positioning gets (with [IVI] use_hmi_mounting_angles), and the text
// the engineering menu shows.

#include "pos/BLPositionController.h"

#include "lifecycle/FakeConfiguration.h"
#include "StandInEngine.h"

#include "qztest/LogCapture.h"
#include "qztest/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using bl::mgr::main::CInterfaceFactory;
using bl::mgr::pos::BLPositionController;
namespace control = qz::platform::control;
using Items = bl::mgr::configuration::GenericConfiguration;
// Checks how mounting angles reach the engine, by reading back the SetSensorsInstPos requests
// recorded for the service named here. The fixture's tests push generic configuration entries, or
// set angles directly, on a running controller and compare the recorded angles and the menu text.
// The last test needs a different configuration and client for each case, so it builds its own
// controller on the test's thread and has it read an HMI file, a missing path or something that is
// no readable file.
const char* const POS_INPUT = "pos::PosInput";

class PositionMountingAnglesTest : public StandInEngineTest {
protected:
    // Called by each test instead of a SetUp, because the configuration text differs and has to be
    // loaded before the controller exists. PosInput is made available before the controller
    // starts.
    void start(const char* configuration) {
        startEngine(configuration);
        control::setAvailability<qz::sdk::com::quellor::pellium::pos::PosInput>(
            control::Availability::AVAILABLE);
        onMain([this] {
            m_controller.reset(new BLPositionController(qz::core::ResourcesBinder(&m_model, m_main),
                                                        &m_factory, nullptr, &m_configuration, -1));
            m_controller->start();
        });
    }
    void TearDown() override {
        // The guard covers a test that ended before start made a controller; the engine is stopped
        // either way.
        if (m_controller) onMain([this] {
            m_controller->stop(0);
            m_controller.reset();
        });
        stopEngine();
    }
    // The angles of every SetSensorsInstPos the engine got: kind, gyro and acc yaw/pitch/roll.
    std::vector<std::vector<std::string>> sent() {
        std::vector<std::vector<std::string>> records;
        for (const control::Call& call : control::calls(POS_INPUT)) {
            if (call.operation != "SetSensorsInstPos") continue;
            // Takes the first seven arguments, so a recorded request must have at least that many.
            records.emplace_back(call.arguments.begin(), call.arguments.begin() + 7);
        }
        return records;
    }

    FakeConfiguration m_configuration;
    std::unique_ptr<BLPositionController> m_controller;
};

TEST_F(PositionMountingAnglesTest, GyroEntriesBecomeTheEnginesSensorRecord) {
    start("[IVI]\nuse_hmi_mounting_angles = true\n");
    struct Case {
        Items items;
        const char* text;
        // yaw, pitch, roll for both sensors; empty when nothing is sent.
        std::vector<std::string> angles;
    };
    // With all three angles at 60 the pitch is -30, with all at 0 it is -90; yaw and roll are 45
    // both times. The text drops the "GyroAng" prefix, keeps the order of the entries and leaves
    // out "Brand".
    const Case cases[] = {
        {{{"GyroAngRX", "60"}, {"GyroAngRY", "60"}, {"GyroAngRZ", "60"}, {"GyroAngSZ", "0"},
          {"GyroAngTZ", "0"}},
         "RX=60,RY=60,RZ=60,SZ=0,TZ=0",
         {"45", "-30", "45"}},
        // Missing angles count as 0; other entries are no angles.
        {{{"Brand", "x"}, {"GyroAngRY", "0"}, {"GyroAngRX", "0"}},
         "RY=0,RX=0",
         {"45", "-90", "45"}},
        {{}, "(n/a)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The recorded requests add up over the cases, so each case is judged by how many came on
        // top.
        const std::size_t before = sent().size();
        std::string text;
        onMain([&] {
            m_configuration.setGenericConfiguration(c.items);
            // Read in the same main-agent call as the change, so the text has to show the new
            // entries without any waiting.
            text = m_controller->getMountingAnglesText();
        });
        EXPECT_EQ(c.text, text);
        // Waits until the agent has nothing left to do; otherwise the case that expects no request
        // could pass merely by looking too early.
        ASSERT_TRUE(qztest::settle(m_main));
        const auto records = sent();
        if (c.angles.empty()) {
            EXPECT_EQ(before, records.size());
            continue;
        }
        ASSERT_EQ(before + 1, records.size());
        // Gyro and acceleration sensor get the same three angles, after the kind "6".
        const std::vector<std::string> expected = {"6",         c.angles[0], c.angles[1], c.angles[2],
                                                   c.angles[0], c.angles[1], c.angles[2]};
        EXPECT_EQ(expected, records.back());
    }
}

TEST_F(PositionMountingAnglesTest, TheGenericConfigurationCountsOnlyWhenConfigured) {
    start("[IVI]\nuse_hmi_mounting_angles = false\n");
    onMain([this] { m_configuration.setGenericConfiguration({{"GyroAngRX", "10"}}); });
    EXPECT_TRUE(sent().empty());
    // Other controllers (the engineering menu) set angles directly.
    onMain([this] { m_controller->setSensorMountingAngles(1.5F, -2.0F, 0.25F); });
    const std::vector<std::vector<std::string>> expected = {{"6", "1.5", "-2", "0.25", "1.5", "-2", "0.25"}};
    EXPECT_EQ(expected, sent());
}

// SetCarGyroConfig: the car body's keys of the HMI configuration file, the usual installation
// where a key or the whole file is missing.
TEST(PositionCarBodyAngles, SetCarGyroConfigSendsTheFilesAnglesOfThatCarBody) {
    qztest::TempDir folder;
    // The file mixes good lines with awkward ones: a key given twice, a key after a blank and a
    // value that is no number. The cases below show what each comes to.
    const std::string ini = folder.write("qz_hmi.ini",
                                         "[gyro]\nSUV_YAW_GYRO=2.5\nSUV_PITCH_GYRO=-1\nSUV_YAW_GYRO=3\n"
                                         "SEDAN_ROLL_ACC=7.25\n SUV_ROLL_GYRO=9\nSUV_ROLL_ACC=x\n");
    ASSERT_EQ(::symlink(ini.c_str(), folder.file("link.ini").c_str()), 0);
    // Nobody writes to this FIFO, so a plain blocking open for reading would never return and the
    // test would hang.
    ASSERT_EQ(::mkfifo(folder.file("fifo.ini").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(folder.file("directory.ini").c_str(), 0700), 0);
    {
        const int fd = ::open(folder.file("sparse.ini").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // Gives the file a length of 1073741824 bytes without writing any data, so the size limit
        // can be tried at next to no disk cost.
        ASSERT_EQ(::ftruncate(fd, 1 << 30), 0);
        ::close(fd);
    }
    // The cases keep bare pointers into these strings, which therefore have to outlive the table.
    const std::string link = folder.file("link.ini");
    const std::string fifo = folder.file("fifo.ini");
    const std::string directory = folder.file("directory.ini");
    const std::string sparse = folder.file("sparse.ini");
    // Yaw 1.6, pitch 0 and roll 8.6 for both sensors: what is sent when the file gives nothing.
    const std::vector<std::string> usual = {"6", "1.6", "0", "8.6", "1.6", "0", "8.6"};
    struct Case {
        const char* path;
        std::int32_t carBody;
        std::vector<std::string> sent;
        const char* problem;  // the warning that names what stands there, if any
    };
    // Car body 1 takes the SUV keys and 2 the SEDAN keys. For 1 the gyro gets 3, -1 and the usual
    // 8.6, the other sensor 1.6, 0 and 0; for 2 only the last roll, 7.25, comes from the file. A
    // missing file gives the usual angles without a warning.
    const Case cases[] = {
        // The last of two lines wins; a key with a leading blank is no key; "x" reads as 0.
        {ini.c_str(), 1, {"6", "3", "-1", "8.6", "1.6", "0", "0"}, nullptr},
        {ini.c_str(), 2, {"6", "1.6", "0", "8.6", "1.6", "0", "7.25"}, nullptr},
        {"/nonexistent/qz_hmi.ini", 1, usual, nullptr},
        // Only a regular file is read, also through a link; nothing else holds the call.
        {link.c_str(), 1, {"6", "3", "-1", "8.6", "1.6", "0", "0"}, nullptr},
        {fifo.c_str(), 1, usual, "is a FIFO, not a regular file"},
        {directory.c_str(), 1, usual, "is a directory, not a regular file"},
        {sparse.c_str(), 1, usual, "is larger than 1048576 bytes (1073741824)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.carBody));
        // Control state and configuration are shared by the whole process, so each case sets up
        // path, client and availability anew before its controller is made.
        control::reset();
        qz::base::config::Configuration::loadString(std::string("[IVI]\nhmi_ini_path = ") + c.path + "\n");
        qz::sdk::PelliumClient* client = qz_sdk_createPelliumClient();
        control::setAvailability<qz::sdk::com::quellor::pellium::pos::PosInput>(
            control::Availability::AVAILABLE);
        // The handle is given a control block named none and the test releases the client itself
        // at the end of the case.
        CInterfaceFactory::setPelliumClient(CInterfaceFactory::Handle<qz::sdk::PelliumClient>(
            client, &qz::core::memory::control::none::shared()));
        CInterfaceFactory factory;
        {
            // The inner scope destroys the controller before the client is released. It gets an
            // empty binder and is called directly, without the main agent.
            BLPositionController controller(qz::core::ResourcesBinder(), &factory, nullptr, nullptr, -1);
            controller.start();
            using Position = qz::iface::mgr::com::quellor::navigation::Position;
            Position::SetCarGyroConfigRecord record;
            record.m_Argument.carBody = c.carBody;
            // Capturing begins after start and is read before stop, so warnings from those two do
            // not count.
            qztest::LogCapture log;
            static_cast<Position&>(controller).SetCarGyroConfig(
                Position::Call<Position::SetCarGyroConfigRecord>(&record));
            const auto warnings = log.texts(qz::base::log::LEVEL_WARN);
            if (c.problem == nullptr) {
                EXPECT_TRUE(warnings.empty());
            } else {
                // Exactly one warning, naming the path and what was found there.
                EXPECT_EQ(warnings, (std::vector<std::string>{"'" + std::string(c.path) + "' " + c.problem +
                                                             ": no mounting angles read from it"}));
            }
            controller.stop(0);
        }
        std::vector<std::string> sent;
        for (const control::Call& call : control::calls(POS_INPUT)) {
            // A later request overwrites an earlier one, so the last angles sent count. Without
            // any request the list stays empty and the comparison fails, as each case expects
            // angles.
            if (call.operation == "SetSensorsInstPos")
                sent.assign(call.arguments.begin(), call.arguments.begin() + 7);
        }
        EXPECT_EQ(c.sent, sent);
        // The shared handle is emptied first, so it no longer refers to the client when that is
        // released.
        CInterfaceFactory::setPelliumClient({});
        client->release();
    }
    // Leaves neither control state nor configuration behind for the tests that run afterwards in
    // the same process.
    control::reset();
    qz::base::config::Configuration::clear();
}

}  // namespace
