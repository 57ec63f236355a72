#pragma once

// The runner of the announcement scripts: one Lua 5.2 state in which scripts from one directory
// are loaded and whose function "main" builds an announcement text from a table of arguments.
//
// The scripts run in a sandbox: only the base functions without file access, string, table,
// math and bit32 are there (no io, os, package, debug, no loading of code from files or
// strings); require loads a module "<name>.lua" of the script directory and nothing else; a
// run stops with an error after a bounded number of instructions, and allocations beyond a
// bounded amount of memory fail.

#include "basics/NoCopy.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct lua_State;
struct lua_Debug;

namespace qz {
namespace funit {
namespace laser {

enum LaserState : std::int32_t {
    LS_NOT_INITIALISED = 0,
    // No Lua state, or the last script failed to load or run.
    LS_ERROR = 1,
    // The function to call is not a function.
    LS_NO_FUNCTION = 2,
    LS_INITIALISED = 3,
    // A script was loaded and run.
    LS_READY = 4,
    // Nested tables were still open when the arguments began or the call was made; they were
    // closed. getState reports it once, then LS_READY again.
    LS_TABLES_LEFT_OPEN = 5,
};

// One entry of pushKeywordGroups: a plain entry is the field name = value; consecutive grouped
// entries of one name become a table under that name holding each value as a true flag. An
// empty value stands for "KeyWord".
struct KeywordEntry {
    std::string name;
    std::string value;
    bool grouped = false;
};

struct LaserResult {
    bool failed = false;
    // The function's result, or the error message.
    std::string text;
};

class Laser : public ::qz::base::basics::NoCopy {
public:
    static const std::size_t DEFAULT_MEMORY_LIMIT = 8u << 20;
    static const std::uint64_t DEFAULT_INSTRUCTION_LIMIT = 10000000;

    explicit Laser(const std::string& functionName,
                   std::size_t memoryLimit = DEFAULT_MEMORY_LIMIT,
                   std::uint64_t instructionLimit = DEFAULT_INSTRUCTION_LIMIT);
    virtual ~Laser();

    // A fresh Lua state (the old one closed when there is one).
    LaserState restart();
    // Ends the path with a separator (a backslash when it holds backslashes only).
    void setScriptDirectory(const std::string& path);
    const std::string& scriptDirectory() const { return m_scriptDirectory; }
    // Loads and runs a file of the script directory, given by its name alone; a name with a
    // separator or "..", a missing file, a syntax error, binary code or a failing or endless
    // run gives LS_ERROR.
    LaserState loadScript(const std::string& file);
    LaserState getState();
    // Pushes the function when the stack is empty; LS_NO_FUNCTION when it is none.
    LaserState prepareCall();
    // Another function to call; what prepareCall then says.
    LaserState setFunctionName(const std::string& name);
    // A new argument table (closing nested tables left open).
    void beginArguments();
    // A table under the key in the table being filled; the field setters fill it until
    // endTable stores it. beginTable returns the depth of nested tables, endTable the depth
    // before it minus one (-1 when none was open).
    int beginTable(const char* key);
    int endTable();
    void pushKeywordGroups(const char* key, const std::vector<KeywordEntry>& entries);
    // Add one field to the argument table (created on first use).
    void pushBooleanField(const char* key, bool value);
    void pushIntegerField(const char* key, std::int32_t value);
    void pushNumberField(const char* key, double value);
    void pushStringField(const char* key, const char* value);
    // Calls the function with the argument table (when there is one); the stack is emptied.
    LaserState call(LaserResult& result);

    // What scripts have allocated, in bytes.
    std::size_t memoryInUse() const { return m_memoryInUse; }

private:
    LaserState initialise(bool closeFirst);
    bool argumentTable();
    // Closes nested tables still open; true when there were any.
    bool closeOpenTables();
    // Runs the function under its arguments with the script's limits; the lua_pcall status.
    int runProtected(int arguments, int results);
    static void* allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize);
    static void countHook(lua_State* state, lua_Debug* debug);
    static int logOutput(lua_State* state);
    static int require(lua_State* state);

    lua_State* m_luaState = nullptr;
    LaserState m_state = LS_NOT_INITIALISED;
    std::string m_functionName;
    int m_tableDepth = 0;
    std::string m_scriptDirectory;
    const std::size_t m_memoryLimit;
    const std::uint64_t m_instructionLimit;
    std::size_t m_memoryInUse = 0;
    std::uint64_t m_instructions = 0;
    bool m_scriptRunning = false;
    std::recursive_mutex m_mutex;
};

}  // namespace laser
}  // namespace funit
}  // namespace qz
