# The two commands of the README, and a few helpers around them.
PRESET ?= default
BUILD  := build/$(PRESET)
JOBS   ?= $(shell nproc 2>/dev/null || echo 2)
# WERROR=ON builds with warnings as errors (CI does).
WERROR ?=
CONFIGURE_FLAGS := $(if $(WERROR),-DFULBEX_WERROR=$(WERROR))

.PHONY: all deps configure build run test asan bench screenshots fuzz fuzz-smoke package package-check clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) $(CONFIGURE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Starts the program in the run folder that holds the sample knowledge base; builds
# only what that takes (not the tests or the benchmarks).
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target fulbex_run_prerequisites
	@scripts/run $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer: leaks are
# checked at every test program's exit, and the first finding of either ends it.
asan: export ASAN_OPTIONS ?= detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
asan: export UBSAN_OPTIONS ?= halt_on_error=1:print_stacktrace=1
asan: export LSAN_OPTIONS ?= suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0
asan:
	@$(MAKE) test PRESET=asan

# Benchmarks measure the Release build (test builds check the engine's caches as they go).
bench:
	@$(MAKE) build PRESET=release
	@scripts/bench build/release

screenshots: build
	@scripts/screenshots $(BUILD)

# Builds the fuzzers with clang (preset fuzz) and runs each for FUZZ_SECONDS.
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/install-deps --fuzz
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@scripts/fuzz build/fuzz $(FUZZ_SECONDS)

# CI's share: every fuzzer for 30 s on its seeds (see docs/robustness.md).
fuzz-smoke:
	@$(MAKE) fuzz FUZZ_SECONDS=30

# The Debian package (build/default/fulbex_VERSION_ARCH.deb), and its checks.
package: build
	@cd $(BUILD) && cpack -G DEB

package-check: package
	@packaging/check-package $(BUILD)

clean:
	rm -rf build
