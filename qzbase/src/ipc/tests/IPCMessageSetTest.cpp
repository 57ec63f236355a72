#include "IPC.pb.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

TEST(IPCMessageSet, HeadersSerialiseToTheirFixedBytes) {
    IPC::Packet event;
    event.set_nature(IPC::Packet::EVENT);
    event.set_id(0);
    EXPECT_EQ(bytes({0x08, 0x04, 0x10, 0x00}), event.SerializeAsString());

    IPC::DataDescription description;
    description.set_index(0);
    description.set_size(5);
    EXPECT_EQ(bytes({0x08, 0x00, 0x20, 0x05}), description.SerializeAsString());

    EXPECT_EQ("IPC.Packet", event.GetTypeName());
    EXPECT_EQ("IPC.DataDescription", description.GetTypeName());
    EXPECT_EQ("IPC.InterfaceDescription", IPC::InterfaceDescription().GetTypeName());
    EXPECT_EQ("IPC.InterfaceDescription.Version",
              IPC::InterfaceDescription::Version().GetTypeName());
    EXPECT_EQ("IPC.InterfaceDescription.Event", IPC::InterfaceDescription::Event().GetTypeName());
    EXPECT_EQ("IPC.InterfaceDescription.Request",
              IPC::InterfaceDescription::Request().GetTypeName());
}

// Values outside an enum's range and fields the message does not define are kept and written
// back after the defined fields.
TEST(IPCMessageSet, UnknownValuesSurviveAfterTheDefinedFields) {
    struct Case {
        const char* what;
        std::string wire;
        bool hasNature;
        std::string rewritten;
    } cases[] = {
        {"nature 13", bytes({0x08, 0x0D, 0x10, 0x05}), false, bytes({0x10, 0x05, 0x08, 0x0D})},
        {"nature 12 is valid", bytes({0x08, 0x0C}), true, bytes({0x08, 0x0C})},
        {"field 9", bytes({0x48, 0x01, 0x08, 0x01}), true, bytes({0x08, 0x01, 0x48, 0x01})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IPC::Packet packet;
        ASSERT_TRUE(packet.ParseFromString(c.wire));
        EXPECT_EQ(c.hasNature, packet.has_nature());
        if (!c.hasNature) {
            EXPECT_EQ(IPC::Packet::NONE, packet.nature());
        }
        EXPECT_EQ(c.rewritten, packet.SerializeAsString());
    }
}

}  // namespace
