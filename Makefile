# Hearth's commands. Every target installs what is missing first (scripts/deps.sh), so a fresh Debian machine
# needs nothing by hand but make and git themselves (README: a bare machine).
BUILD ?= build
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo
ASAN_BUILD ?= build-asan
# The sanitizer run: a failed check of either sanitizer ends the test with a report. Leaks are checked where a
# process returns from main (the unit test executables); `hearth` itself ends with _Exit, past the leak check.
ASAN_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/leaks.supp \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: all deps configure build test test-asan demo docs bench clean

all: build

deps:
	bash scripts/deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer, as a Debug build (so the Lua
# stack checks of the bridge are on too), in a build folder of its own.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHEARTH_SANITIZE=ON -DHEARTH_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(ASAN_ENV) ctest --output-on-failure -j $(JOBS)

# The demo game with its servers on loopback; headless, its pictures land in demo-out/ and docs/demo/.
demo: build
	DEMO_DOCS=$(CURDIR)/docs/demo bash scripts/demo.sh $(BUILD)

# The script API reference and the editor annotations, from the classes the program registers; a test
# (docs_fresh) fails when the committed copies differ from what the program prints.
docs: build
	$(BUILD)/src/app/hearth api --format md -o docs/api.md
	$(BUILD)/src/app/hearth api --format luals -o docs/hearth.lua

bench: build
	bash scripts/deps.sh --bench
	bash scripts/bench.sh $(BUILD)

clean:
	rm -rf $(BUILD)
