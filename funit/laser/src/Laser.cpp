/*
 * Runs Lua scripts and calls one of their functions with an argument table that is filled field by
 * field. The Lua stack keeps the progress between calls: slot 1 holds the function, slot 2 the
 * argument table, and open nested tables lie above them, each on top of its key. A caller loads a
 * script, pushes fields and then calls, which empties the stack again. Script code started from
 * here goes through runProtected, which switches on the limits that the count hook and the
 * allocator check. The mutex is recursive because the locking methods call one another.
 */
#include "laser/Laser.h"

#include "log/Context.h"

#include <lua5.2/lua.hpp>

#include <cstdlib>

namespace qz {
namespace funit {
namespace laser {

namespace {

// A plain framework context: the runner is no BL class, so the BL's configured output mask
// does not reach it.
qz::base::log::ContextStandard& log() {
    static qz::base::log::ContextStandard context("qz::funit::laser::Laser", 3343);
    return context;
}

// The hook runs after this many instructions each time.
const int COUNT_STEP = 1000;
// Each logged piece ends before the first space this far from its start.
const std::size_t LOG_PIECE = 768;
// Registry key of the table of modules already loaded by require.
const char MODULES[] = "qz.laser.modules";

// Base functions that reach files or load code.
const char* const REMOVED_GLOBALS[] = {"dofile", "loadfile", "load", "print", "collectgarbage"};

// Allows ASCII letters, digits, '_', '-' and '.', so no separator gets through: "main.lua" passes,
// "../main.lua" and "a..b" do not.
bool plainName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '-' && c != '.') return false;
    }
    return name.find("..") == std::string::npos;
}

// The allocator's user data is the Laser given to lua_newstate, which is how the static callbacks
// find their object again.
Laser* owner(lua_State* state) {
    void* self = nullptr;
    lua_getallocf(state, &self);
    return static_cast<Laser*>(self);
}

}  // namespace

Laser::Laser(const std::string& functionName, std::size_t memoryLimit,
             std::uint64_t instructionLimit)
    : m_functionName(functionName),
      m_memoryLimit(memoryLimit),
      m_instructionLimit(instructionLimit) {
    initialise(false);
}

Laser::~Laser() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // lua_close gives every block back through allocate, so the members it counts in must still
    // exist here.
    if (m_luaState != nullptr) lua_close(m_luaState);
}

// Keeps m_memoryInUse equal to the sum of the block sizes. For a null block Lua passes a kind of
// object in oldSize, not a size, so it counts as 0. With a limit of 8,388,608 and 8,388,000 in
// use, growing a block from 100 to 1,000 would give 8,388,900 and is refused; shrinking is not
// held to the limit.
void* Laser::allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize) {
    Laser& laser = *static_cast<Laser*>(self);
    const std::size_t old = block != nullptr ? oldSize : 0;
    if (newSize == 0) {
        std::free(block);
        laser.m_memoryInUse -= old;
        return nullptr;
    }
    // Only a running script is held to the limit: a refusal outside a protected call would end
    // the process, and what the builder pushes is bounded by its callers.
    if (laser.m_scriptRunning && newSize > old && laser.m_memoryInUse - old + newSize > laser.m_memoryLimit)
        return nullptr;
    void* moved = std::realloc(block, newSize);
    if (moved != nullptr) laser.m_memoryInUse = laser.m_memoryInUse - old + newSize;
    return moved;
}

void Laser::countHook(lua_State* state, lua_Debug* debug) {
    (void)debug;
    Laser* laser = owner(state);
    laser->m_instructions += COUNT_STEP;
    // With the default limit the 10,000th hook reaches exactly 10,000,000 and passes; the next one
    // raises the error, which jumps back to the lua_pcall in runProtected.
    if (laser->m_instructions > laser->m_instructionLimit)
        luaL_error(state, "instruction limit of %d exceeded", static_cast<int>(laser->m_instructionLimit));
}

// The count starts at 0 for each run, so loading and calling each get the full limit, while
// modules loaded by require share that of the running script. Errors come back as a status, so the
// flag and the hook are reset after a failure too.
int Laser::runProtected(int arguments, int results) {
    m_instructions = 0;
    lua_sethook(m_luaState, &Laser::countHook, LUA_MASKCOUNT, COUNT_STEP);
    m_scriptRunning = true;
    const int status = lua_pcall(m_luaState, arguments, results, 0);
    m_scriptRunning = false;
    lua_sethook(m_luaState, nullptr, 0, 0);
    return status;
}

int Laser::logOutput(lua_State* state) {
    if (lua_gettop(state) != 1 || !lua_isstring(state, 1)) return 0;
    if (!log().isDebugEnabled()) return 0;
    std::size_t length = 0;
    const char* text = lua_tolstring(state, 1, &length);
    const std::string all(text, length);
    std::size_t start = 0;
    while (start < all.size()) {
        // With spaces at 800 and 1,700, a text of 2,000 characters gives the pieces 0 to 800, 800
        // to 1,700 and the rest; the space opens the next piece. Without a later space the rest
        // goes out whole.
        const std::size_t end = all.find(' ', start + LOG_PIECE);
        const std::size_t stop = end == std::string::npos ? all.size() : end;
        log().debug("Laser %s", all.substr(start, stop - start).c_str());
        start = stop;
    }
    return 0;
}

// require in the sandbox: a module of the script directory by its plain name, run once.
int Laser::require(lua_State* state) {
    Laser* laser = owner(state);
    const std::string name = luaL_checkstring(state, 1);
    if (!plainName(name) || name.find('.') != std::string::npos)
        return luaL_error(state, "module '%s' not allowed", name.c_str());
    lua_getfield(state, LUA_REGISTRYINDEX, MODULES);
    lua_getfield(state, -1, name.c_str());
    if (!lua_isnil(state, -1)) return 1;
    lua_pop(state, 1);
    const std::string path = laser->m_scriptDirectory + name + ".lua";
    if (luaL_loadfilex(state, path.c_str(), "t") != LUA_OK) return lua_error(state);
    lua_pushstring(state, name.c_str());
    lua_call(state, 1, 1);
    // A module that returns nothing is stored as true, because a stored nil would look like a
    // module not yet loaded and it would run again.
    if (lua_isnil(state, -1)) {
        lua_pop(state, 1);
        lua_pushboolean(state, 1);
    }
    lua_pushvalue(state, -1);
    lua_setfield(state, -3, name.c_str());
    return 1;
}

LaserState Laser::initialise(bool closeFirst) {
    if (closeFirst && m_luaState != nullptr) {
        lua_close(m_luaState);
        m_luaState = nullptr;
    }
    m_memoryInUse = 0;
    m_tableDepth = 0;
    m_luaState = lua_newstate(&Laser::allocate, this);
    if (m_luaState == nullptr) {
        m_state = LS_ERROR;
        return m_state;
    }
    const luaL_Reg libraries[] = {{"_G", luaopen_base},
                                  {LUA_STRLIBNAME, luaopen_string},
                                  {LUA_TABLIBNAME, luaopen_table},
                                  {LUA_MATHLIBNAME, luaopen_math},
                                  {LUA_BITLIBNAME, luaopen_bit32}};
    for (const luaL_Reg& library : libraries) {
        luaL_requiref(m_luaState, library.name, library.func, 1);
        lua_pop(m_luaState, 1);
    }
    for (const char* name : REMOVED_GLOBALS) {
        lua_pushnil(m_luaState);
        lua_setglobal(m_luaState, name);
    }
    lua_register(m_luaState, "logOutput", &Laser::logOutput);
    lua_register(m_luaState, "require", &Laser::require);
    lua_newtable(m_luaState);
    lua_setfield(m_luaState, LUA_REGISTRYINDEX, MODULES);
    // Not yet LS_READY, so the field setters do nothing until a script has been loaded.
    m_state = LS_INITIALISED;
    return m_state;
}

LaserState Laser::restart() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return initialise(true);
}

void Laser::setScriptDirectory(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_scriptDirectory = path;
    if (path.empty()) return;
    // "C:\\scripts" gets a backslash, "scripts" and "a/b\\c" get a slash.
    const char separator =
        path.find('/') == std::string::npos && path.find('\\') != std::string::npos ? '\\' : '/';
    if (m_scriptDirectory.back() != separator) m_scriptDirectory += separator;
}

LaserState Laser::loadScript(const std::string& file) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_luaState == nullptr) {
        m_state = LS_ERROR;
        return m_state;
    }
    lua_settop(m_luaState, 0);
    m_tableDepth = 0;
    if (!plainName(file)) {
        log().debug("script %s refused: not a file of the script directory", file.c_str());
        m_state = LS_ERROR;
        return m_state;
    }
    // A script without the function must not run the one an earlier script left.
    lua_pushnil(m_luaState);
    lua_setglobal(m_luaState, m_functionName.c_str());
    const std::string path = m_scriptDirectory + file;
    int status = luaL_loadfilex(m_luaState, path.c_str(), "t");
    if (status == LUA_OK) {
        status = runProtected(0, 0);
    }
    if (status != LUA_OK) {
        const char* message = lua_tostring(m_luaState, -1);
        // The caller reports the failure; the message is for tracing.
        log().debug("script %s failed: %s", file.c_str(), message != nullptr ? message : "?");
        m_state = LS_ERROR;
        return m_state;
    }
    m_state = LS_READY;
    return m_state;
}

// Reading can change the state: as argumentTable accepts LS_READY only, fields are ignored while
// LS_TABLES_LEFT_OPEN waits to be read.
LaserState Laser::getState() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const LaserState state = m_state;
    if (m_state == LS_TABLES_LEFT_OPEN) m_state = LS_READY;
    return state;
}

LaserState Laser::setFunctionName(const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A function already on the stack stays there; the new name is looked up once the stack is
    // empty.
    m_functionName = name;
    return prepareCall();
}

bool Laser::closeOpenTables() {
    if (m_tableDepth == 0) return false;
    while (m_tableDepth > 0) endTable();
    m_state = LS_TABLES_LEFT_OPEN;
    return true;
}

void Laser::beginArguments() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    closeOpenTables();
    if (prepareCall() == LS_READY) lua_newtable(m_luaState);
}

int Laser::beginTable(const char* key) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!argumentTable()) return m_tableDepth;
    // Key and table stay on the stack until endTable, so the setters, which write to the topmost
    // table, fill the nested one.
    lua_pushstring(m_luaState, key != nullptr ? key : "");
    lua_newtable(m_luaState);
    return ++m_tableDepth;
}

int Laser::endTable() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const int before = m_tableDepth;
    if (m_tableDepth > 0 && m_luaState != nullptr) {
        // The table under its key into its parent.
        lua_settable(m_luaState, -3);
        --m_tableDepth;
    }
    return before - 1;
}

void Laser::pushKeywordGroups(const char* key, const std::vector<KeywordEntry>& entries) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!argumentTable()) return;
    lua_newtable(m_luaState);
    for (std::size_t i = 0; i < entries.size();) {
        const KeywordEntry& entry = entries[i];
        const std::string value = entry.value.empty() ? "KeyWord" : entry.value;
        if (!entry.grouped) {
            lua_pushstring(m_luaState, value.c_str());
            lua_setfield(m_luaState, -2, entry.name.c_str());
            ++i;
            continue;
        }
        // Grouped entries a/x and a/y followed by a plain b with an empty value give a = {x =
        // true, y = true} and b = "KeyWord". If the name a comes again after b, its new table
        // replaces the first.
        lua_newtable(m_luaState);
        for (; i < entries.size() && entries[i].grouped && entries[i].name == entry.name; ++i) {
            lua_pushboolean(m_luaState, 1);
            lua_setfield(m_luaState, -2,
                         entries[i].value.empty() ? "KeyWord" : entries[i].value.c_str());
        }
        lua_setfield(m_luaState, -2, entry.name.c_str());
    }
    lua_setfield(m_luaState, -2, key != nullptr ? key : "");
}

LaserState Laser::prepareCall() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_luaState == nullptr) return m_state;
    if (lua_gettop(m_luaState) == 0) lua_getglobal(m_luaState, m_functionName.c_str());
    // After this only a successful loadScript leads back to LS_READY.
    if (!lua_isfunction(m_luaState, 1)) m_state = LS_NO_FUNCTION;
    return m_state;
}

bool Laser::argumentTable() {
    if (prepareCall() != LS_READY) return false;
    if (lua_gettop(m_luaState) < 2) lua_newtable(m_luaState);
    return lua_istable(m_luaState, 2);
}

void Laser::pushBooleanField(const char* key, bool value) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!argumentTable()) return;
    lua_pushboolean(m_luaState, value ? 1 : 0);
    lua_setfield(m_luaState, -2, key);
}

void Laser::pushIntegerField(const char* key, std::int32_t value) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!argumentTable()) return;
    lua_pushnumber(m_luaState, static_cast<lua_Number>(value));
    lua_setfield(m_luaState, -2, key);
}

void Laser::pushNumberField(const char* key, double value) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!argumentTable()) return;
    lua_pushnumber(m_luaState, value);
    lua_setfield(m_luaState, -2, key);
}

void Laser::pushStringField(const char* key, const char* value) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!argumentTable()) return;
    // A null would be pushed as nil, and setting nil leaves the field out, so an empty string is
    // stored instead.
    lua_pushstring(m_luaState, value != nullptr ? value : "");
    lua_setfield(m_luaState, -2, key);
}

LaserState Laser::call(LaserResult& result) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    result = LaserResult();
    if (m_luaState == nullptr) {
        result.failed = true;
        return m_state;
    }
    closeOpenTables();
    if (lua_gettop(m_luaState) == 0) lua_getglobal(m_luaState, m_functionName.c_str());
    // Everything above the function is an argument: none when it stands alone, one with the table.
    // A missing function is nil here and fails inside the protected call.
    const int status = runProtected(lua_gettop(m_luaState) - 1, 1);
    result.failed = status != LUA_OK;
    // Result and error message take the same path, and numbers become text. A function that
    // returns something else gets the fixed text with failed still false.
    if (lua_type(m_luaState, -1) == LUA_TSTRING || lua_type(m_luaState, -1) == LUA_TNUMBER) {
        std::size_t length = 0;
        const char* text = lua_tolstring(m_luaState, -1, &length);
        result.text.assign(text, length);
    } else {
        result.text = "unexpected behavior of Lua main function: no string returned";
    }
    // Only now, as the text pointer is valid only while its value is on the stack.
    lua_settop(m_luaState, 0);
    return m_state;
}

}  // namespace laser
}  // namespace funit
}  // namespace qz
