#!/usr/bin/env bash
# The sanitizer stage: builds the tree with AddressSanitizer + UndefinedBehaviorSanitizer and runs
# every test, then with ThreadSanitizer the executables of the threading suites (TSAN_TESTS
# below) and what they need, and runs those suites: the TSan stage grows with the threading
# suites, not with the tree.
#
#   scripts/sanitize.sh [--build] [asan] [tsan]     # both when no stage is named
#
# --build only builds: the CI run builds a stage while the tests of the one before it run
# (scripts/test.sh), then runs the stage again, which builds what is still missing and tests.
#
# ASAN_BUILD_DIR / TSAN_BUILD_DIR choose the build folders (default build-asan/, build-tsan/),
# JOBS the parallelism, QZ_EXCLUDE folders left out of the build (default "bench" and
# "tools/ifacegen/tests": benchmarks hold no tests but the HMI load's short form, a run of the
# whole host process that the plain stage covers, and bench/run.sh measures them in a plain
# build; the generator's probes check the shapes of its output, which the plain stage covers,
# and they cost about a tenth of the instrumented compilation). A report fails its test.
# Suppressions are only for faults and false reports inside dependencies (the sanitizer runtimes
# included): scripts/sanitizers/<tool>.supp, each entry with a comment naming the dependency.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}

# The threading tests, by test-suite name: agents, jobs, proxies and deployment; threads and
# mutexes; the transports (sockets, IPC streams, HTTPS, WebSocket server, client and task); the
# logging core and its back ends; the interface facades and the host's stand-ins behind them, the
# engine client, the listener side, the in-process provider and facade managers, the lifecycle
# controller and observables, persistence, the JSON interfaces, the main manager, the library's
# bring-up and the audio-player link. A suite of a new threaded component joins here; a
# parameterised suite matches with its instantiation prefix ("Engine/"), and the transport's
# suites also run on the communication manager's loop agent ("OnLoop.").
TSAN_TESTS=${TSAN_TESTS:-'^([A-Za-z]+/|OnLoop\.)?(Agent|AgentStress|Agents|ThreadPool|ThreadPoolAgent|FIFOScheduler|Procedure|Recorder|Proxies|Calls|CallRecord|Desire|Conjunction|Deployment|DiscardedTriggers|InterfaceHandles|SystemInformationServer|Timer|Thread|ThreadId|ThreadName|ThreadNameRegistry|Mutex|BoostThread|BoostSocketClientAdapter|ServerAdapterTest|Https|IPCStreams|IPCOverSockets|IPCStreamClient|Server|Client|Task|LoopAgent|Dispatcher|CallingSide|Providers|Facades|LogContext|StartupQueue|Limiters|AssertionHandler|DltLibrary|LogContentQueue|LogContextStreamTest|ContextFileStreamTest|LogFileStream|LogCallbackStream|DltStreamLoggerTest|DltDaemonLoggerTest|DltDaemonEndToEnd|LoggerImplementationTest|KPIMonitorTest|LogBagTest|LoggingInit|Stopwatch|VicsOnHorizonFacade|SpeechServiceFacade|NavigationExtAgentFacade|LocationFacade|ExtHallFacade|ExtHallPropertiesFacade|ExtCanMsgServiceFacade|SimpleFacade|ExtStandInsBehindFacades|HostServicesBehindFacades|PelliumClientStandIn|ProxyConnector|ListenerAdaptor|InProcessManagers|LifecycleControllerTest|BLObservableTest|ControllerSettings|PersistenceService|PersistencyDeployment|LifecycleJson|JsonProviderStopping|DestinationMemoryJson|BringUp|MainManager|MainManagerDeployed|BringUpFault|MainManagerWindows|EngineFailureTest|IPCRoundTrip|ServerTransferModes|JsonWsProviderWiring|DBUStandIn|AudioPlayController)\.'}

# Reports still open in code of other owners: the test is left out of this stage only (the plain
# run still has it) until its owner fixes the fault and removes the entry. One entry per test,
# with the place of the report.
ASAN_OPEN=(
  # Not a fault of ours: the test takes away every file descriptor, and GCC 12's UBSan runtime
  # (libubsan) probes memory through a pipe before a vptr check, so the check fails on any
  # object ("invalid vptr" at libstdc++'s shared_ptr_base.h:604). The runtime cannot suppress
  # a report on an object it could not read. (qzcl/mgr_timer/tests/TimerManagerTest.cpp:213)
  'Timers\.ASubscriberIsToldWhenItsTimerCannotRun'
)
TSAN_OPEN=()
# Left out of the ASan stage for good: the README's client table run as written, each command
# twice on hosts of its own (some 45 tests, 90 host starts). Every command of it also runs in
# its own host test, which this stage runs; the plain stage runs the table.
ASAN_PLAIN_ONLY=('HmiClient\.HostReadmeRows\..*')

supp="$top/scripts/sanitizers"
with_supp() {  # <options> <tool>: appends the tool's suppressions file when there is one
  if [ -f "$supp/$2.supp" ]; then echo "$1:suppressions=$supp/$2.supp"; else echo "$1"; fi
}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1}
export LSAN_OPTIONS=$(with_supp "${LSAN_OPTIONS:-print_suppressions=0}" lsan)
export UBSAN_OPTIONS=$(with_supp "${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" ubsan)
export TSAN_OPTIONS=$(with_supp "${TSAN_OPTIONS:-second_deadlock_stack=1:history_size=4}" tsan)

exclusion() {  # <pattern>...: one ctest -E pattern, or nothing
  if [ $# -eq 0 ]; then return; fi
  local joined
  joined=$(printf '|^%s$' "$@")
  echo "left out while their reports are open: $*" >&2
  echo "${joined:1}"
}

# Instrumented code is compiled for debugging (-Og) with line tables only (SANITIZE_FLAGS):
# reports keep their file and line. The instrumentation is the same as at -O1, but GCC optimises
# the instrumented code in about 70 % of the time (scripts/README.md, "CI time").
flags=${SANITIZE_FLAGS:--Og -g1 -DNDEBUG}

configure() {  # <build dir> <QZ_SANITIZE value>
  local args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DQZ_SANITIZE=$2"
              "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$flags" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$flags")
  args+=("-DQZ_EXCLUDE=${QZ_EXCLUDE-bench;tools/ifacegen/tests}")
  if [ -f "$1/build.ninja" ]; then
    cmake -S "$top" -B "$1" "${args[@]}" >/dev/null
  else
    cmake -S "$top" -B "$1" -G Ninja "${args[@]}"
  fi
}

# The test executables that hold a suite the pattern selects (from the suite list that the
# configure writes, cmake/QzHelpers.cmake), one per line.
executables_of() {  # <build dir> <pattern>
  local target suites suite
  while read -r target suites; do
    for suite in $suites; do
      if [[ "$suite." =~ $2 ]]; then
        echo "$target"
        break
      fi
    done
  done < "$1/qz_test_suites.txt"
}

phase=all
if [ "${1:-}" = --build ]; then phase=build; shift; fi
stages=("$@")
if [ ${#stages[@]} -eq 0 ]; then stages=(asan tsan); fi

test_phase() { [ "$phase" != build ]; }

for stage in "${stages[@]}"; do
  case "$stage" in
    asan)
      build=${ASAN_BUILD_DIR:-$top/build-asan}
      echo "== AddressSanitizer + UndefinedBehaviorSanitizer: every test ($build)"
      begin=$(date +%s)
      configure "$build" "address,undefined"
      cmake --build "$build" -j "$jobs"
      echo "== asan build: $(($(date +%s) - begin)) s"
      test_phase || continue
      open=$(exclusion "${ASAN_OPEN[@]}" "${ASAN_PLAIN_ONLY[@]}")
      ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 ${open:+-E "$open"}
      ;;
    tsan)
      build=${TSAN_BUILD_DIR:-$top/build-tsan}
      echo "== ThreadSanitizer: the threading tests ($build)"
      begin=$(date +%s)
      configure "$build" "thread"
      # Only what the threading suites need: their executables and what those depend on.
      mapfile -t targets < <(executables_of "$build" "$TSAN_TESTS")
      if [ ${#targets[@]} -eq 0 ]; then
        echo "no test executable holds a threading suite" >&2
        exit 1
      fi
      echo "== tsan build: ${#targets[@]} test executables"
      cmake --build "$build" -j "$jobs" --target "${targets[@]}"
      echo "== tsan build: $(($(date +%s) - begin)) s"
      test_phase || continue
      open=$(exclusion "${TSAN_OPEN[@]}")
      ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 -R "$TSAN_TESTS" \
        ${open:+-E "$open"}
      ;;
    *)
      echo "unknown stage '$stage' (asan, tsan)" >&2
      exit 2
      ;;
  esac
done
