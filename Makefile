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

.PHONY: run test build configure setup bench clean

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

bench: build
	./$(BUILD)/bench/velm_bench_keys
	bench/idle_cpu.sh ./$(BUILD)/velmscreen

clean:
	rm -rf $(BUILD)
