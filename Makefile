# The README's commands. Each does all set-up on a fresh Debian 12 machine.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Starts the editor on the demo installation: a drives folder under the build directory, unless
# KORDEX_DRIVES names one already.
run: build
	@if [ -z "$$KORDEX_DRIVES" ]; then \
	  if [ ! -d $(BUILD)/drives ]; then mkdir -p $(BUILD)/drives && cp -r examples/demo/. $(BUILD)/drives/; fi; \
	  KORDEX_DRIVES="$(CURDIR)/$(BUILD)/drives" $(BUILD)/src/app/bendario; \
	else \
	  $(BUILD)/src/app/bendario; \
	fi

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	@rm -rf $(BUILD)
