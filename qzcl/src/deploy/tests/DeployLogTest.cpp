#include "DeployLog.pb.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DeployLogMessages, AKindOutsideTheEnumerationIsKeptAsUnknownBytes) {
    // Resource { kind: 7, name: "x" }: tag 1 varint 7, tag 2 length 1 "x".
    const std::string wire("\x08\x07\x12\x01x", 5);
    NDeployLog::Resource resource;
    ASSERT_TRUE(resource.ParseFromString(wire));
    EXPECT_FALSE(resource.has_kind());
    EXPECT_EQ("x", resource.name());
    // Written back after the known fields.
    EXPECT_EQ(std::string("\x12\x01x\x08\x07", 5), resource.SerializeAsString());
}

TEST(DeployLogMessages, FieldsKeepTheirNumbersAndTypes) {
    NDeployLog::DeployLog log;
    log.set_sequence(1);
    NDeployLog::Deployable* deployable = log.add_deployable();
    deployable->set_ambiguous(2);
    deployable->set_wire_time_ms(0.5);
    NDeployLog::Role* role = deployable->add_imports();
    role->set_taste("#t");
    // sequence: fixed32 (tag 0x0d); deployable: field 3 (0x1a) holding ambiguous 16 (0x80 0x01),
    // wire_time_ms 17 double (0x89 0x01) and imports 19 (0x9a 0x01) with taste 3 (0x1a).
    const std::string expected("\x0d\x01\x00\x00\x00"
                               "\x1a\x14"
                               "\x80\x01\x02"
                               "\x89\x01\x00\x00\x00\x00\x00\x00\xe0\x3f"
                               "\x9a\x01\x04\x1a\x02#t",
                               27);
    EXPECT_EQ(expected, log.SerializeAsString());
    EXPECT_EQ("NDeployLog.DeployLog", log.GetTypeName());
}

}  // namespace
