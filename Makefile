# The README's commands. Each does all set-up on a fresh Debian 12 machine.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# WERROR=1 makes a compiler warning in our own code fail the build, as in CI.
WERROR ?=
WERROR_FLAG = -DBENDARIO_WERROR=$(if $(WERROR),ON,OFF)
CLANG_FORMAT ?= clang-format-14
FORMAT_DIRS = src tests bench fuzz examples

.PHONY: all deps deps-run configure build run package test test-sanitize fuzz-check fuzz bench check-format format clean

all: build

# What building and running the editor need (run), and that with what the tests, the benchmarks, fuzzing and
# the package need (deps).
deps:
	@scripts/install-deps test

deps-run:
	@scripts/install-deps run

CONFIGURE = cmake -S . -B $(BUILD) $(WERROR_FLAG) $(CMAKE_FLAGS) >/dev/null

configure: deps
	@$(CONFIGURE)

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Starts the editor on the demo installation: a drives folder under the build directory, unless
# KORDEX_DRIVES names one already. Only the editor is built, and it runs in a folder of its own under the
# build directory, where its work files (temp.TXT) land.
RUN_FOLDER = $(BUILD)/run
run: deps-run
	@$(CONFIGURE)
	@cmake --build $(BUILD) -j $(JOBS) --target bendario
	@mkdir -p $(RUN_FOLDER)
	@if [ -z "$$KORDEX_DRIVES" ]; then \
	  if [ ! -d $(BUILD)/drives ]; then mkdir -p $(BUILD)/drives && cp -r examples/demo/. $(BUILD)/drives/; fi; \
	  cd $(RUN_FOLDER) && KORDEX_DRIVES="$(abspath $(BUILD))/drives" "$(abspath $(BUILD))/src/app/bendario"; \
	else \
	  cd $(RUN_FOLDER) && "$(abspath $(BUILD))/src/app/bendario"; \
	fi

# A Debian package of the installation (stripped programs, man pages, metainfo, licence), left in the build
# folder as bendario_<version>_<arch>.deb.
package: build
	@cd $(BUILD) && cpack -G DEB

test: build
	@cd $(BUILD) && ctest --output-on-failure --timeout 600 -j $(JOBS)

# The tests built with AddressSanitizer and UndefinedBehaviorSanitizer in a build folder of their own.
# Any report ends its test process with an error, so the test fails; leaks count as reports.
SANITIZE_BUILD ?= build-sanitize
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DBENDARIO_SANITIZE=ON -DBENDARIO_BUILD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@$(SANITIZER_ENV) cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure --timeout 600 -j $(JOBS)

# libFuzzer targets, built with clang in a build folder of their own (fuzz/run). fuzz-check replays each
# seed corpus and runs each target for FUZZ_CHECK_SECONDS; fuzz runs all of them at once for FUZZ_SECONDS.
FUZZ_BUILD ?= build-fuzz
FUZZ_CHECK_SECONDS ?= 30
FUZZ_SECONDS ?= 600

fuzz-check: deps
	@JOBS=$(JOBS) fuzz/run check $(FUZZ_BUILD) $(FUZZ_CHECK_SECONDS)

fuzz: deps
	@JOBS=$(JOBS) fuzz/run long $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Fails, naming the files, when clang-format would change any of our C++ files; `make format` changes them.
check-format: deps
	@files=$$(find $(FORMAT_DIRS) -name '*.cpp' -o -name '*.h' | sort | while read -r f; do \
	  $(CLANG_FORMAT) --style=file "$$f" | cmp -s - "$$f" || echo "$$f"; done); \
	if [ -n "$$files" ]; then echo "check-format: clang-format would change:" $$files; \
	  echo "check-format: run make format"; exit 1; fi

format: deps
	@find $(FORMAT_DIRS) -name '*.cpp' -o -name '*.h' | xargs $(CLANG_FORMAT) --style=file -i

# Every benchmark program under bench/, one after another; each ends with its paired ratios and their targets.
# A program that fails (or none found) fails the target.
bench: build
	@set -e; found=0; \
	for b in $$(find $(BUILD)/bench -type f -name 'bench_*' -perm -u+x | sort); do \
	  found=1; echo "== $$b"; "$$b"; \
	done; \
	if [ $$found = 0 ]; then echo "no benchmark was built (is libbenchmark-dev installed?)" >&2; exit 1; fi

clean:
	@rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
