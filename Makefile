# The two commands of the README, and a few helpers around them.
PRESET ?= default
BUILD  := build/$(PRESET)
JOBS   ?= $(shell nproc 2>/dev/null | awk '{print ($$1 > 4 ? 4 : $$1)}')

.PHONY: all deps configure build run test asan bench screenshots clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Starts the program in the run folder that holds the sample knowledge base.
run: build
	@scripts/run $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan:
	@$(MAKE) test PRESET=asan

bench: build
	@scripts/bench $(BUILD)

screenshots: build
	@scripts/screenshots $(BUILD)

clean:
	rm -rf build
