#include "DestinationStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <limits>
#include <sstream>

namespace qz::platform {
namespace {

namespace ds = sdk::com::quellor::pellium::deststorage;
using Bytes = sdk::com::quellor::pellium::Bytes;

const char* const kHeader = "qz-deststorage 1";
// Destination ids fit in 16 bits: the BL reads back no more of them.
const uint32_t kMaxDestinationId = 0xFFFF;

std::string hex(const std::string& text) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "x";  // never an empty field
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

std::string hex(const Bytes& bytes) { return hex(std::string(bytes.begin(), bytes.end())); }

bool unhex(const std::string& field, std::string& out) {
    if (field.empty() || field[0] != 'x' || field.size() % 2 != 1) return false;
    out.clear();
    for (std::size_t i = 1; i < field.size(); i += 2) {
        auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
        };
        const int high = digit(field[i]);
        const int low = digit(field[i + 1]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
    }
    return true;
}

bool unhex(const std::string& field, Bytes& out) {
    std::string text;
    if (!unhex(field, text)) return false;
    out.assign(text.begin(), text.end());
    return true;
}

std::string lower(const std::string& text) {
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return out;
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

DestinationStore::DestinationStore(std::string path) : m_path(std::move(path)) {
    m_nextIds.fill(1);
    load();
}

std::string DestinationStore::pathFor(const std::vector<std::string>& arguments) {
    const char* file = std::getenv("QZ_DESTSTORAGE_FILE");
    if (file != nullptr && *file != '\0') return file;
    // The host's own folder first: hosts side by side share the environment.
    const std::string option = "--main.PersistencyPath=";
    std::string folder;
    for (const std::string& argument : arguments) {
        if (argument.compare(0, option.size(), option) == 0) folder = argument.substr(option.size());
    }
    if (folder.empty()) {
        const char* set = std::getenv("QZ_PERSISTENCY_DIR");
        if (set != nullptr) folder = set;
    }
    return folder.empty() ? std::string() : folder + "/deststorage.db";
}

void DestinationStore::relocate(std::string path) {
    if (path == m_path) return;
    m_path = std::move(path);
    for (auto& storage : m_storages) storage.clear();
    m_nextIds.fill(1);
    m_loadProblem.clear();
    load();
}

std::string DestinationStore::encode(const std::array<std::vector<DestinationEntry>, 7>& storages,
                                     const std::array<uint32_t, 7>& nextIds) {
    std::ostringstream out;
    out << std::setprecision(std::numeric_limits<double>::max_digits10);
    out << kHeader << '\n';
    for (std::size_t s = 0; s < storages.size(); ++s) {
        out << "N " << s << ' ' << nextIds[s] << '\n';
        for (const DestinationEntry& e : storages[s]) {
            out << "E " << e.storageId << ' ' << e.destinationId << ' ' << hex(e.destinationName)
                << ' ' << e.accessTag << ' ' << e.usagecount << ' ' << e.userListIndex << ' '
                << e.groupID << ' ' << e.iconID << ' ' << e.accessTime << ' ' << e.storageTime
                << ' ' << hex(e.destinationInfoBlobData) << ' ' << e.locationList.size() << '\n';
            for (const Location& l : e.locationList) {
                out << "L " << hex(l.locationId) << ' ' << l.latitude << ' ' << l.longitude << ' '
                    << l.routeCriterion << ' ' << hex(l.locationInfoBlob) << ' ' << hex(l.name)
                    << ' ' << l.routeOptions.size();
                for (const auto& option : l.routeOptions)
                    out << ' ' << option.first << ' ' << option.second;
                out << '\n';
            }
        }
    }
    out << "END\n";
    return out.str();
}

bool DestinationStore::decode(const std::string& text,
                              std::array<std::vector<DestinationEntry>, 7>& storages,
                              std::array<uint32_t, 7>& nextIds) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) return false;
    std::array<std::vector<DestinationEntry>, 7> read;
    std::array<uint32_t, 7> ids{};
    ids.fill(1);
    bool ended = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "END") {
            ended = true;
            break;
        }
        if (kind == "N") {
            std::size_t storage = 0;
            uint32_t next = 0;
            if (!(fields >> storage >> next) || storage >= ids.size()) return false;
            ids[storage] = next;
            continue;
        }
        if (kind != "E") return false;
        DestinationEntry e;
        std::string name, blob;
        std::size_t locations = 0;
        if (!(fields >> e.storageId >> e.destinationId >> name >> e.accessTag >> e.usagecount >>
              e.userListIndex >> e.groupID >> e.iconID >> e.accessTime >> e.storageTime >> blob >>
              locations) ||
            !validStorage(e.storageId) || !unhex(name, e.destinationName) ||
            !unhex(blob, e.destinationInfoBlobData) || locations > 1000) {
            return false;
        }
        for (std::size_t i = 0; i < locations; ++i) {
            if (!std::getline(in, line)) return false;
            std::istringstream lf(line);
            Location l;
            std::string id, infoBlob, locationName;
            std::size_t options = 0;
            if (!(lf >> kind >> id >> l.latitude >> l.longitude >> l.routeCriterion >> infoBlob >>
                  locationName >> options) ||
                kind != "L" || !unhex(id, l.locationId) || !unhex(infoBlob, l.locationInfoBlob) ||
                !unhex(locationName, l.name) || options > 1000) {
                return false;
            }
            for (std::size_t o = 0; o < options; ++o) {
                std::pair<int32_t, int32_t> option;
                if (!(lf >> option.first >> option.second)) return false;
                l.routeOptions.push_back(option);
            }
            e.locationList.push_back(std::move(l));
        }
        read[static_cast<std::size_t>(e.storageId)].push_back(std::move(e));
    }
    // A file cut short is no list.
    if (!ended) return false;
    storages = std::move(read);
    nextIds = ids;
    return true;
}

void DestinationStore::load() {
    if (m_path.empty()) return;
    std::ifstream file(m_path, std::ios::binary);
    if (!file) return;  // nothing stored yet
    std::ostringstream text;
    text << file.rdbuf();
    if (decode(text.str(), m_storages, m_nextIds)) return;
    m_loadProblem = "unreadable destination storage file " + m_path + ", kept as " + m_path +
                    ".bad; starting empty";
    std::fprintf(stderr, "deststorage: %s\n", m_loadProblem.c_str());
    std::rename(m_path.c_str(), (m_path + ".bad").c_str());
}

bool DestinationStore::save() {
    if (m_path.empty()) return true;
    const std::string text = encode(m_storages, m_nextIds);
    const std::string temporary = m_path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "deststorage: cannot write %s: %s\n", temporary.c_str(),
                     std::strerror(errno));
        return false;
    }
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || std::rename(temporary.c_str(), m_path.c_str()) != 0) {
        std::fprintf(stderr, "deststorage: cannot store %s: %s\n", m_path.c_str(),
                     std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself must reach the disk.
    const int folder = ::open(folderOf(m_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void DestinationStore::renumber(StorageId storage) {
    uint32_t position = 1;
    for (DestinationEntry& e : m_storages[static_cast<std::size_t>(storage)]) e.userListIndex = position++;
}

std::vector<DestinationStore::DestinationEntry> DestinationStore::list(StorageId storage,
                                                                       int32_t sortOrder,
                                                                       uint32_t offset,
                                                                       uint32_t length) const {
    if (!validStorage(storage)) return {};
    std::vector<DestinationEntry> sorted = m_storages[static_cast<std::size_t>(storage)];
    auto byName = [](const DestinationEntry& a, const DestinationEntry& b) {
        const std::string la = lower(a.destinationName), lb = lower(b.destinationName);
        return la != lb ? la < lb : a.destinationId < b.destinationId;
    };
    switch (sortOrder) {
        case ds::SORT_ALPHABETICAL_ASC:
            std::stable_sort(sorted.begin(), sorted.end(), byName);
            break;
        case ds::SORT_ALPHABETICAL_DESC:
            std::stable_sort(sorted.begin(), sorted.end(),
                             [&](const auto& a, const auto& b) { return byName(b, a); });
            break;
        case ds::SORT_ACCESS_TIME_DESC:
            std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
                return a.accessTime != b.accessTime ? a.accessTime > b.accessTime
                                                    : a.accessTag > b.accessTag;
            });
            break;
        case ds::SORT_CREATION_TIME_DESC:
            std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
                return a.storageTime != b.storageTime ? a.storageTime > b.storageTime
                                                      : a.accessTag > b.accessTag;
            });
            break;
        case ds::SORT_ENTRYPOS_DESC:
            std::reverse(sorted.begin(), sorted.end());
            break;
        case ds::SORT_ICON_ALPHABETICAL_ASC:
            std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
                return a.iconID != b.iconID ? a.iconID < b.iconID : byName(a, b);
            });
            break;
        case ds::SORT_USAGE_DESC:
            std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
                return a.usagecount != b.usagecount ? a.usagecount > b.usagecount
                                                    : a.accessTag > b.accessTag;
            });
            break;
        default:  // ENTRYPOS_ASC and unknown orders: the user's order
            break;
    }
    if (offset >= sorted.size()) return {};
    const std::size_t end = std::min<std::size_t>(sorted.size(), std::size_t(offset) + length);
    return std::vector<DestinationEntry>(sorted.begin() + offset, sorted.begin() + end);
}

uint32_t DestinationStore::add(StorageId storage, DestinationEntry entry, int32_t& error) {
    if (!validStorage(storage) || entry.locationList.empty()) {
        error = ds::ERROR_INVALID;
        return 0;
    }
    auto& entries = m_storages[static_cast<std::size_t>(storage)];
    if (historyStorage(storage)) {
        while (entries.size() >= HISTORY_CAPACITY) {
            entries.erase(std::min_element(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
                return a.storageTime != b.storageTime ? a.storageTime < b.storageTime : a.accessTag < b.accessTag;
            }));
        }
    } else if (entries.size() >= CAPACITY) {
        error = ds::ERROR_FULL;
        return 0;
    }
    uint32_t& next = m_nextIds[static_cast<std::size_t>(storage)];
    auto used = [&](uint32_t id) {
        return std::any_of(entries.begin(), entries.end(),
                           [id](const auto& e) { return e.destinationId == id; });
    };
    uint32_t id = next;
    for (uint32_t tries = 0; tries <= kMaxDestinationId; ++tries) {
        if (id == 0 || id > kMaxDestinationId) id = 1;
        if (!used(id)) break;
        ++id;
    }
    next = id + 1;
    uint64_t tag = 0;
    for (const auto& s : m_storages)
        for (const auto& e : s) tag = std::max(tag, e.accessTag);
    entry.storageId = storage;
    entry.destinationId = id;
    entry.accessTag = tag + 1;
    entry.accessTime = entry.storageTime = static_cast<int64_t>(std::time(nullptr));
    const std::size_t position = entry.userListIndex == 0
                                     ? entries.size()
                                     : std::min<std::size_t>(entry.userListIndex - 1, entries.size());
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
    renumber(storage);
    save();
    return id;
}

bool DestinationStore::replace(StorageId storage, uint32_t destinationId,
                               const DestinationEntry& entry, int32_t& error) {
    if (!validStorage(storage) || entry.locationList.empty()) {
        error = ds::ERROR_INVALID;
        return false;
    }
    auto& entries = m_storages[static_cast<std::size_t>(storage)];
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const auto& e) { return e.destinationId == destinationId; });
    if (it == entries.end()) {
        error = ds::ERROR_NOT_FOUND;
        return false;
    }
    DestinationEntry updated = *it;
    updated.destinationName = entry.destinationName;
    updated.groupID = entry.groupID;
    updated.iconID = entry.iconID;
    updated.destinationInfoBlobData = entry.destinationInfoBlobData;
    updated.locationList = entry.locationList;
    if (entry.userListIndex == 0) {
        *it = std::move(updated);
    } else {
        entries.erase(it);
        const std::size_t position = std::min<std::size_t>(entry.userListIndex - 1, entries.size());
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(position), std::move(updated));
    }
    renumber(storage);
    save();
    return true;
}

bool DestinationStore::remove(StorageId storage, uint32_t destinationId) {
    if (!validStorage(storage)) return false;
    auto& entries = m_storages[static_cast<std::size_t>(storage)];
    const auto before = entries.size();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const auto& e) { return e.destinationId == destinationId; }),
                  entries.end());
    if (entries.size() == before) return false;
    renumber(storage);
    save();
    return true;
}

bool DestinationStore::rename(StorageId storage, uint32_t destinationId, const std::string& name) {
    if (!validStorage(storage)) return false;
    for (DestinationEntry& e : m_storages[static_cast<std::size_t>(storage)]) {
        if (e.destinationId == destinationId) {
            e.destinationName = name;
            save();
            return true;
        }
    }
    return false;
}

void DestinationStore::clear(StorageId storage) {
    if (!validStorage(storage)) return;
    m_storages[static_cast<std::size_t>(storage)].clear();
    save();
}

std::vector<DestinationStore::DestinationEntry> DestinationStore::find(
    const std::vector<StorageId>& storages, const Location& location) const {
    std::vector<DestinationEntry> found;
    for (StorageId storage : storages) {
        if (!validStorage(storage)) continue;
        for (const DestinationEntry& e : m_storages[static_cast<std::size_t>(storage)]) {
            if (e.locationList.empty()) continue;
            const Location& first = e.locationList.front();
            const bool sameId = !location.locationId.empty() && first.locationId == location.locationId;
            if (sameId || (first.latitude == location.latitude && first.longitude == location.longitude))
                found.push_back(e);
        }
    }
    return found;
}

std::vector<DestinationStore::DestinationEntry> DestinationStore::findByIds(
    const std::vector<StorageId>& storages, const std::vector<uint32_t>& ids) const {
    std::vector<DestinationEntry> found;
    for (StorageId storage : storages) {
        if (!validStorage(storage)) continue;
        for (const DestinationEntry& e : m_storages[static_cast<std::size_t>(storage)]) {
            if (std::find(ids.begin(), ids.end(), e.destinationId) != ids.end()) found.push_back(e);
        }
    }
    return found;
}

uint32_t DestinationStore::count(StorageId storage) const {
    return validStorage(storage)
               ? static_cast<uint32_t>(m_storages[static_cast<std::size_t>(storage)].size())
               : 0;
}

}  // namespace qz::platform
