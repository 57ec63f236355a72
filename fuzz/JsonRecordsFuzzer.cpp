// The generated JSON readers of the interfaces served over the WebSocket: the argument, result,
// error and status records of Lifecycle and DestinationMemory as a peer may send them (a
// request's "args", a result or a signal of a peer serving the interface), read from any JSON
// text. The first byte picks the record, the rest is the text.
//
// Checks beyond "no crash": a record that reads is written, and what was written reads back to
// an equal record.

#include "FuzzSupport.h"

#include "idl/jsonws/navigation/DestinationMemory.h"
#include "idl/jsonws/navigation/Lifecycle.h"

#include <json/reader.h>
#include <json/value.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace mgr = qz::iface::mgr::com::quellor::navigation;
using qz::iface::adaptor::jsonws::fromJson;
using qz::iface::adaptor::jsonws::toJson;

namespace {

typedef void (*Check)(const Json::Value&);

[[noreturn]] void fail(const char* what, const char* record) {
    std::fprintf(stderr, "%s: %s\n", record, what);
    std::abort();
}

template <class T>
void check(const Json::Value& source, const char* name) {
    T first{};
    if (!fromJson(source, first)) return;
    Json::Value written;
    if (!toJson(written, first)) fail("a record that read does not write", name);
    T second{};
    if (!fromJson(written, second)) fail("a written record does not read back", name);
    if (!(second == first)) fail("a written record reads back different", name);
}

template <class Tag>
void checkArgument(const Json::Value& source) {
    check<typename Tag::Record::argument_type>(source, Tag::NAME);
}

template <class Tag>
void checkResult(const Json::Value& source) {
    check<typename Tag::Record::result_type>(source, Tag::NAME);
    using Error = typename Tag::Record::error_type;
    if constexpr (!std::is_void<Error>::value) check<Error>(source, Tag::NAME);
}

template <class Tag>
void checkStatus(const Json::Value& source) {
    check<typename Tag::Record::status_type>(source, Tag::NAME);
}

template <class Tags>
struct Rows;

template <class... Tags>
struct Rows<std::tuple<Tags...>> {
    static void operations(std::vector<Check>& rows) {
        ((rows.push_back(&checkArgument<Tags>), rows.push_back(&checkResult<Tags>)), ...);
    }
    static void attributes(std::vector<Check>& rows) { (rows.push_back(&checkStatus<Tags>), ...); }
};

// One row per record of each interface served over JSON: its operations' arguments and
// answers, then its attributes' values. The seeds' first bytes follow this order.
template <class... Interfaces>
std::vector<Check> rowsOf() {
    std::vector<Check> rows;
    ((Rows<typename Interfaces::OperationTags>::operations(rows),
      Rows<typename Interfaces::AttributeTags>::attributes(rows)),
     ...);
    return rows;
}

const std::vector<Check> kChecks = rowsOf<mgr::Lifecycle, mgr::DestinationMemory>();

std::unique_ptr<Json::CharReader> g_Reader;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qzfuzz::quietLogging();
    Json::CharReaderBuilder builder;  // the communication task's settings
    g_Reader.reset(builder.newCharReader());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Check check = kChecks[data[0] % kChecks.size()];
    const char* text = reinterpret_cast<const char*>(data) + 1;
    Json::Value value;
    std::string errors;
    if (!g_Reader->parse(text, text + (size - 1), &value, &errors)) return 0;
    check(value);
    return 0;
}
