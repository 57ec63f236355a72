// The built stand-in libraries as a host meets them: each exports exactly its factory, under its
// symbol version, and a dlopen finds the factory by name and version.

#include "pellium/Pellium.h"
#include "platformcontrol/Control.h"
#include "positioning/Positioning.h"
#include "dbu/DBU.h"
#include "window/WindowManager.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Library {
    const char* path;
    const char* factory;
    const char* version;
};

const Library kLibraries[] = {
    {QZ_PELLIUM_CLIENT_LIBRARY, "qz_sdk_createPelliumClient", "QZ_PELLIUM_CLIENT_SH_1.0"},
    {QZ_POS_LIBRARY, "qz_sdk_createPositioning", "QZ_POS_SH_1.0"},
    {QZ_PELLIUM_WINDOW_LIBRARY, "qz_sdk_createWindowManager", "QZ_PELLIUM_WINDOW_SH_1.0"},
    {QZ_DBU_LIBRARY, "qz_sdk_createDBU", "QZ_DBU_SH_1.0"},
};

// Defined functions in the dynamic symbol table, with their version ("name@@VERSION").
std::vector<std::string> exportedFunctions(const std::string& path) {
    const std::string command = std::string(QZ_READELF) + " --dyn-syms --wide '" + path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::vector<std::string> functions;
    if (!pipe) {
        return functions;
    }
    char line[4096];
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
        std::istringstream fields(line);
        std::string number, value, size, type, bind, visibility, index, name;
        if (fields >> number >> value >> size >> type >> bind >> visibility >> index >> name &&
            type == "FUNC" && index != "UND" && (bind == "GLOBAL" || bind == "WEAK")) {
            functions.push_back(name);
        }
    }
    return functions;
}

TEST(PlatformLibraries, EachExportsOnlyItsFactoryUnderItsVersion) {
    for (const Library& library : kLibraries) {
        SCOPED_TRACE(library.path);
        EXPECT_EQ(exportedFunctions(library.path),
                  std::vector<std::string>{std::string(library.factory) + "@@" + library.version});
    }
}

TEST(PlatformLibraries, DlopenFindsEachFactoryByVersionAndItWorks) {
    qz::platform::control::reset();
    for (const Library& library : kLibraries) {
        SCOPED_TRACE(library.path);
        void* handle = dlopen(library.path, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        void* factory = dlvsym(handle, library.factory, library.version);
        ASSERT_NE(factory, nullptr) << dlerror();
        EXPECT_EQ(dlsym(handle, library.factory), factory);
        EXPECT_EQ(dlvsym(handle, library.factory, "QZ_OTHER_1.0"), nullptr);

        const std::string name = library.factory;
        if (name == "qz_sdk_createPelliumClient") {
            auto create = reinterpret_cast<qz::sdk::PelliumClient* (*)()>(factory);
            qz::sdk::PelliumClient* client = create();
            ASSERT_NE(client, nullptr);
            // The BL holds the client by its base and looks for load and unload this way.
            qz::sdk::Pellium* base = client;
            EXPECT_EQ(dynamic_cast<qz::sdk::PelliumClient*>(base), client);
            EXPECT_EQ(client->qz_pellium_load(), 0);
            client->release();
        } else if (name == "qz_sdk_createPositioning") {
            auto create = reinterpret_cast<qz::sdk::Positioning* (*)()>(factory);
            qz::sdk::Positioning* positioning = create();
            ASSERT_NE(positioning, nullptr);
            EXPECT_EQ(positioning->activate(), 0);
            positioning->release();
        } else if (name == "qz_sdk_createDBU") {
            auto create = reinterpret_cast<qz::sdk::DBULibrary* (*)()>(factory);
            qz::sdk::DBULibrary* library = create();
            ASSERT_NE(library, nullptr);
            const char* const argv[] = {"DBU"};
            EXPECT_EQ(library->configure(1, argv), 0);
            EXPECT_EQ(library->start(), 0);
            EXPECT_NE(library->getDBUpdate(), nullptr);
            library->release();
        } else {
            auto create = reinterpret_cast<qz::sdk::WindowManager* (*)(qz::sdk::Pellium*)>(factory);
            qz::sdk::WindowManager* windowManager = create(nullptr);
            ASSERT_NE(windowManager, nullptr);
            EXPECT_EQ(windowManager->initialize(), 0);
            windowManager->release();
        }
        EXPECT_EQ(dlclose(handle), 0);
    }
    // The libraries share one journal.
    EXPECT_EQ(qz::platform::control::callCount("PelliumClient", "qz_pellium_load"), 1U);
    EXPECT_EQ(qz::platform::control::callCount("Positioning", "activate"), 1U);
    EXPECT_EQ(qz::platform::control::callCount("WindowManager", "initialize"), 1U);
    EXPECT_EQ(qz::platform::control::callCount("DBULibrary", "start"), 1U);
}

}  // namespace
