#pragma once

#include "WireBytes.h"

#include "proto/SettingsCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace wiretest {

// The holder's stored form; fails the test when the holder declines to be stored.
template <typename Settings>
std::string stored(bl::mgr::proto::ISettings<Settings>& holder)
{
    std::string bytes;
    EXPECT_TRUE(bl::mgr::proto::encodeSettings(holder, bytes));
    return bytes;
}

// Reads hand-built stored bytes (hex) into the holder; fails the test when they do not decode.
template <typename Settings>
void load(const std::string& hexText, bl::mgr::proto::ISettings<Settings>& holder)
{
    ASSERT_TRUE(bl::mgr::proto::decodeSettings(bytes(hexText), holder));
}

// Writes one holder and reads the bytes into another, as a restart does.
template <typename Holder>
void restart(Holder& from, Holder& to)
{
    ASSERT_TRUE(bl::mgr::proto::decodeSettings(stored(from), to));
}

}  // namespace wiretest
