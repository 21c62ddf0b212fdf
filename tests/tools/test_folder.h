// A folder of the running test alone, holding factory.mode: the CLI tests' working place.
#pragma once

#include "protocol/device_info.h"
#include "protocol/mode_file.h"
#include "protocol/param_store.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fenno::test {

// Creates TempDir/<prefix><pid>_<test name> and writes factory.mode there from a default
// ParamStore, with the required command version in its header. A failed save is recorded as a test
// failure, but the folder is still returned.
inline std::filesystem::path MakeFolderWithFactoryMode(const std::string& prefix) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) /
                         (prefix + std::to_string(::getpid()) + "_" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    ParamStore store;
    DeviceInfo header;
    header.commandVersion = kRequiredCommandVersion;
    EXPECT_TRUE(SaveModeFile((dir / "factory.mode").string(), store, header));
    return dir;
}

} // namespace fenno::test
