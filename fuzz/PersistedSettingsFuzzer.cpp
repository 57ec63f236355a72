// The reader of persisted settings files: a file of the settings store as it may be found on
// disk (cut short, damaged, written by another version), read by the BL store and by the
// digest store, and its value taken over by every controller's settings holder and by the
// free-text input history.
//
// Checks beyond "no crash": values a holder took over are stored and read back unchanged.

#include "FuzzSupport.h"

#include "ByteVector.pb.h"
#include "blpersistency/FilePersistency.h"
#include "config/Configuration.h"
#include "persistency/FilePersistence.h"
#include "proto/FreeTextInputHistoryRules.h"
#include "proto/LocalDestinationMemorySettings.h"
#include "proto/LocalEvCsPPoiSettings.h"
#include "proto/LocalGuidanceSettings.h"
#include "proto/LocalMapSettings.h"
#include "proto/LocalPoiSettings.h"
#include "proto/LocalRouteSettings.h"
#include "proto/LocalSafetySettings.h"
#include "proto/LocalTpegSettings.h"
#include "proto/LocalVicsSettings.h"
#include "proto/SettingsCodec.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

[[noreturn]] void fail(const char* holder, const char* what) {
    std::fprintf(stderr, "%s: %s\n", holder, what);
    std::abort();
}

// Takes the bytes over as a holder would after a read; what it accepted must survive a store.
template <class Holder>
void takeOver(const std::string& bytes, const char* name) {
    Holder holder;
    const bool read = bl::mgr::proto::decodeSettings(bytes, holder);
    // The stored bytes read an entry at a time keep what the whole message keeps. (The entry
    // at a time may take elements nested deeper than the whole message's decoding allows.)
    typename Holder::Message message;
    if (!bytes.empty() && message.ParseFromString(bytes)) {
        Holder whole;
        std::string fromBytes;
        std::string fromMessage;
        if (whole.fromProto(message)) {
            if (!read) fail(name, "stored bytes refused that the whole message takes");
            if (!bl::mgr::proto::encodeSettings(holder, fromBytes) ||
                !bl::mgr::proto::encodeSettings(whole, fromMessage) || fromBytes != fromMessage)
                fail(name, "stored bytes and the whole message keep different values");
        }
    }
    if (!read) return;
    std::string stored;
    if (!bl::mgr::proto::encodeSettings(holder, stored) || stored.empty()) return;
    Holder again;
    if (!bl::mgr::proto::decodeSettings(stored, again)) fail(name, "stored values do not read back");
    std::string storedAgain;
    if (!bl::mgr::proto::encodeSettings(again, storedAgain) || storedAgain != stored)
        fail(name, "stored values change when read back");
}

void takeOverEverywhere(const std::string& bytes) {
    takeOver<bl::mgr::route::LocalRouteSettings>(bytes, "route");
    takeOver<bl::mgr::guidance::LocalGuidanceSettings>(bytes, "guidance");
    takeOver<bl::mgr::map::LocalMapSettings>(bytes, "map");
    takeOver<bl::mgr::safety::LocalSafetySettings>(bytes, "safety");
    takeOver<bl::mgr::vics::LocalVicsSettings>(bytes, "vics");
    takeOver<bl::mgr::destinationmemory::LocalDestinationMemorySettings>(bytes, "destination");
    takeOver<bl::mgr::poi::LocalPoiSettings>(bytes, "poi");
    takeOver<bl::mgr::tpeg::LocalTpegSettings>(bytes, "tpeg");
    takeOver<bl::mgr::evcsppoi::LocalEvCsPPoiSettings>(bytes, "evcsppoi");

    bl::mgr::proto::fts::inputhistory::FreeTextInputHistory history;
    if (bl::mgr::fts::loadInputHistory(bytes, history, 100)) {
        const std::string stored = bl::mgr::fts::encodeInputHistory(history);
        bl::mgr::proto::fts::inputhistory::FreeTextInputHistory again;
        if (!bl::mgr::fts::loadInputHistory(stored, again) ||
            bl::mgr::fts::encodeInputHistory(again) != stored)
            fail("input history", "stored history changes when read back");
    }
}

// The file and every copy the stores set aside of it: a run must not find the copies of the
// runs before it.
void removeWithCopies(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path file(path);
    const std::string name = file.filename().string();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(file.parent_path(), error)) {
        const std::string other = entry.path().filename().string();
        if (other == name || (other.rfind(name, 0) == 0 &&
                              bl::mgr::persistency::FilePersistency::isAsideName(other))) {
            fs::remove_all(entry.path(), error);
        }
    }
}

const char* const KEYS[] = {"bl_mgr_route_settings", "bl_mgr_map_settings", "fts_input_history",
                            "a/../../key%"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qzfuzz::quietLogging();
    const std::string directory = qzfuzz::enterWorkDirectory("fuzz_persisted_settings");
    qz::base::config::Configuration::loadString("PersistencyPath = " + directory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    qzfuzz::Input input(data, size);
    const std::string key = KEYS[input.byte() % 4];
    const std::string file = input.remaining();

    bl::mgr::persistency::FilePersistency blStore(key);
    std::string path;
    if (!blStore.file().makePath(path, ByteVector::DataVector().GetTypeName(), false)) {
        fail("store", "no path for the key");
    }

    // The BL store first; a file that does not parse is moved aside, so the digest store gets
    // the file written again.
    qzfuzz::writeFile(path, file);
    Bytes value;
    if (blStore.read(value)) takeOverEverywhere(std::string(value.begin(), value.end()));

    qzfuzz::writeFile(path, file);
    qz::mgr::system::persistence::FilePersistence digestStore(key);
    Bytes checked;
    if (digestStore.read(checked)) takeOverEverywhere(std::string(checked.begin(), checked.end()));

    // Whatever a holder is handed, also when it never was a container.
    takeOverEverywhere(file);

    removeWithCopies(path);
    return 0;
}
