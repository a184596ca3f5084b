# Wrapper around CMake. `make run` and `make test` are the README's two commands.
BUILD      ?= build
TEST_BUILD ?= build-test
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local
# DESTDIR (empty by default) puts the installation below another root, as
# packagers do.

.PHONY: all deps run install test test-asan test-tsan bench clean

all: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@sh scripts/install-deps.sh

# The build's own demo drive, not the user's drive.
run: all
	$(BUILD)/tessarin --drive C=$(BUILD)/demo-drive

install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Every test under AddressSanitizer + UBSan, then the SDL host's audio
# thread under ThreadSanitizer.
test: deps
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory test-tsan

test-asan: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" -DTESSARIN_SANITIZE=ON -DTESSARIN_WERROR=ON -DTESSARIN_BENCH=OFF
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

# Only what the SDL host tests need is built.
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" -DTESSARIN_TSAN=ON -DTESSARIN_WERROR=ON -DTESSARIN_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target sdl_host_tests
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: all
	@sh scripts/install-deps.sh bench
	cmake -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)
	sh bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(TSAN_BUILD)
