# make run: configure, build and start the editor. make test: configure, build, run every test.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
ifeq ($(SANITIZE),1)
CMAKE_FLAGS += -DVELM_SANITIZE=ON
endif
ifeq ($(WERROR),1)
CMAKE_FLAGS += -DVELM_WERROR=ON
endif

.PHONY: run test test-fast build configure setup bench fuzz clean

# Installs the Debian packages that are missing (tools/packages.txt); VELM_NO_SETUP=1 skips it.
setup:
	@[ -n "$(VELM_NO_SETUP)" ] || tools/setup

configure: setup
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/velmscreen $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The unit and key-script tests alone: no real program in a terminal, no target toolchain.
test-fast: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L fast

bench: build
	./$(BUILD)/bench/velm_bench_side_by_side ./$(BUILD)/velmscreen ./$(BUILD)/bench/velm_bench_floor tests/fixtures/app/PALETTE.VSD
	./$(BUILD)/bench/velm_bench_keys
	./$(BUILD)/bench/velm_bench_bytes ./$(BUILD)/velmscreen xterm-256color screen vt100 tmux-256color
	bench/idle_cpu.sh ./$(BUILD)/velmscreen

# The fuzzers, built with clang in their own folder and run FUZZ_SECONDS each.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
fuzz: setup
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DVELM_FUZZ=ON -DVELM_BUILD_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS) $(JOBS)

clean:
	rm -rf $(BUILD)
