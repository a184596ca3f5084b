# Wrapper around CMake. `make run` and `make test` are the README's two commands.
BUILD      ?= build
TEST_BUILD ?= build-test
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps run test bench clean

all: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@sh scripts/install-deps.sh

run: all
	$(BUILD)/tessarin

test: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" -DTESSARIN_SANITIZE=ON -DTESSARIN_WERROR=ON -DTESSARIN_BENCH=OFF
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: all
	@sh scripts/install-deps.sh bench
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)
	sh bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(TEST_BUILD)
