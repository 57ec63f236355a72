/*
 * Reports failed assertions through the logger and ends the process for the fatal kind. Each kind
 * has its own atomic counter, so an assertion raised while one of that kind is being reported is
 * not written, which also stops recursion through the logger. The text is put together from place,
 * expression, optional message and, if switched on, the call stack. After shutdown nothing is
 * logged, but a fatal assertion still aborts.
 */
#include "log/Assertion.h"

#include "LogInternal.h"
#include "log/Context.h"
#include "log/Helper.h"
#include "log/Limiter.h"
#include "log/LogGlobals.h"
#include "os/StackTrace.h"
#include "strings/Levenshtein.h"

#include <cstdarg>
#include <cstdlib>

namespace qz {
namespace base {
namespace log {

using namespace detail;

namespace {

// Built at load and never destroyed, so assertions raised during exit still find them.
ContextStandard* const g_FatalContext = new ContextStandard("qz::base::log::FATAL", 3343);
ContextStandard* const g_AssertionContext = new ContextStandard("qz::base::log::ASSERTION", 3343);

volatile uint32_t g_FatalInProgress = 0;
volatile uint32_t g_NonFatalInProgress = 0;
std::atomic<bool> g_DumpCallStack{false};

constexpr unsigned CALL_STACK_DEPTH = 64;

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

// The edit distance sits below logging: a null text it is handed is reported from here, as a
// non-fatal assertion (the distance goes on with the empty text).
void reportNullText(const char* file, int line, const char* expression) {
    assertionFailed(file, line, expression, nullptr);
}
[[maybe_unused]] const bool g_NullTextReportInstalled =
    (strings::Levenshtein::setNullTextReport(&reportNullText), true);

// Creates the limiter on first use, under the log mutex. The globals own it and callers get a bare
// pointer, which is null after shutdown.
Limiter* assertionLimiter() {
    if (shutDown()) return nullptr;
    Lock lock(logMutex());
    std::unique_ptr<Limiter>& limiter = globals().m_SpareLimiter;
    if (!limiter) limiter.reset(new LimiterANDContainer(new LimitSame, new LimitExponentially));
    return limiter.get();
}

void write(const Context& context, const char* format, ...) QZ_LOG_PRINTF(2, 3);

void write(const Context& context, const char* format, ...) {
    va_list args;
    va_start(args, format);
    context.logFormatV(assertionLimiter(), LEVEL_FATAL, format, args);
    va_end(args);
}

void report(const Context& context, const char* file, int line, const char* expression,
            const char* message, const char* stackSeparator) {
    // Building the text can throw, for instance for lack of memory. That must not reach the code
    // that asserted, nor keep the fatal path from its abort.
    try {
        std::string detail;
        if (message != nullptr) {
            detail = "(";
            detail += message;
            detail += ")";
        }
        if (isDumpCallStackOnAssertion()) {
            detail += stackSeparator;
            detail += qz::base::os::dumpCallStack(CALL_STACK_DEPTH);
        }
        if (context.isFatalEnabled()) {
            write(context, "ASSERTION FAILED in %s(%d) expression: %s %s", orEmpty(file), line,
                  orEmpty(expression), detail.c_str());
        }
    } catch (...) {
    }
}

}  // namespace

int fatalAssertionFailed(const char* file, int line, const char* expression, const char* message) {
    // The first caller sees 0 and goes on to abort, so it never takes its count back. A nested or
    // concurrent one sees 1 or more, undoes its own count and returns 0.
    if (__atomic_fetch_add(&g_FatalInProgress, 1u, __ATOMIC_SEQ_CST) != 0) {
        Helper::decrementAndTest(g_FatalInProgress);
        return 0;
    }
    if (!shutDown()) report(*g_FatalContext, file, line, expression, message, " \n");
    std::abort();
}

int assertionFailed(const char* file, int line, const char* expression, const char* message) {
    if (shutDown()) return 1;
    // Only the caller that finds 0 writes. Each one takes its count back, so reporting works again
    // once all have left.
    if (__atomic_fetch_add(&g_NonFatalInProgress, 1u, __ATOMIC_SEQ_CST) == 0) {
        report(*g_AssertionContext, file, line, expression, message, "\n");
    }
    Helper::decrementAndTest(g_NonFatalInProgress);
    return 0;
}

void setDumpCallStackOnAssertion(bool on) { g_DumpCallStack.store(on); }

bool isDumpCallStackOnAssertion() { return g_DumpCallStack.load(); }

}  // namespace log
}  // namespace base
}  // namespace qz
