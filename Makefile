# Wrapper around CMake. `make run` and `make test` are the README's two commands.
BUILD      ?= build
TEST_BUILD ?= build-test
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
# The page build (make web) and the native build it takes its drive from.
WEB_BUILD  ?= build-web
WEB_NATIVE ?= build-web-native
# ON makes a warning of either an error; `make test-web` builds with it.
WEB_WERROR ?= OFF
# Seconds each fuzz target runs in `make fuzz`; `make test` gives each 10.
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local
DEB_BUILD  ?= build-deb
# DESTDIR (empty by default) puts the installation below another root, as
# packagers do.
# Only deps, run, test, bench and deb install packages (through
# scripts/install-deps.sh); a build or an installation never does: a missing
# build dependency stops CMake with the Debian package to install.

.PHONY: all deps run install install-strip test test-asan test-tsan test-fuzz test-package fuzz fuzz-build \
        bench deb clean web serve-web test-web bench-web

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@sh scripts/install-deps.sh

# The build's own demo drive, not the user's drive; it is the user's own
# all the same, so its links run as on their drive.
run: deps
	$(MAKE) --no-print-directory all
	$(BUILD)/tessarin --quiet --trust-drive $(BUILD)/demo-drive
	$(BUILD)/tessarin --drive C=$(BUILD)/demo-drive

install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# The same with the binaries stripped of their debugging information.
install-strip: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# Every test under AddressSanitizer + UBSan, then the SDL host's audio
# thread under ThreadSanitizer, then each fuzz target over its corpus and
# for 10 seconds more, then the Debian package installed, run, upgraded and
# removed, then the page in headless Chromium against the native headless
# host.
test: deps
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory test-tsan
	$(MAKE) --no-print-directory test-fuzz
	$(MAKE) --no-print-directory test-package
	$(MAKE) --no-print-directory test-web

test-asan: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" -DTESSARIN_SANITIZE=ON -DTESSARIN_WERROR=ON -DTESSARIN_BENCH=OFF
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

# Only what the SDL host tests need is built.
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" -DTESSARIN_TSAN=ON -DTESSARIN_WERROR=ON -DTESSARIN_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target sdl_host_tests
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The libFuzzer targets of tests/fuzz/, built with clang.
fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTESSARIN_FUZZ=ON -DTESSARIN_TESTS=OFF -DTESSARIN_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

test-fuzz: fuzz-build
	sh scripts/run-fuzz.sh $(FUZZ_BUILD) 10

fuzz: fuzz-build
	sh scripts/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

bench: deps
	@sh scripts/install-deps.sh bench
	$(MAKE) --no-print-directory all
	sh bench/run.sh $(BUILD)

# The shell as a page: build-web/site/ is served as it is (see docs/developing.md).
# Debian's emscripten finds its acorn through NODE_PATH under any node.
web: export NODE_PATH := /usr/share/nodejs
web:
	@sh scripts/install-deps.sh web
	cmake -S . -B $(WEB_NATIVE) -DCMAKE_BUILD_TYPE=Release -DTESSARIN_TESTS=OFF -DTESSARIN_BENCH=OFF -DTESSARIN_WERROR=$(WEB_WERROR)
	cmake --build $(WEB_NATIVE) -j $(JOBS) --target tessarin demo-drive
	emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DTESSARIN_NATIVE_BUILD=$(abspath $(WEB_NATIVE)) -DTESSARIN_WERROR=$(WEB_WERROR)
	cmake --build $(WEB_BUILD) -j $(JOBS)

# On 127.0.0.1:$(PORT), compressed as a static host serves it.
PORT ?= 8000
serve-web: web
	@node --no-experimental-fetch tests/web/serve.js $(WEB_BUILD)/site $(PORT)

# The page in headless Chromium against the native headless host, both
# built without a warning.
test-web:
	$(MAKE) --no-print-directory web WEB_WERROR=ON
	node --no-experimental-fetch tests/web/browser_test.js $(WEB_BUILD) $(WEB_NATIVE)

bench-web: web
	node --no-experimental-fetch bench/web_bench.js $(WEB_BUILD) $(WEB_NATIVE)

# The Debian package (debian/), built by dpkg-buildpackage from a copy of
# the tree in $(DEB_BUILD)/source, its tests run by dh_auto_test; lintian
# checks it. The .deb is left in $(DEB_BUILD)/.
deb:
	@sh scripts/install-deps.sh deb
	sh scripts/build-deb.sh $(DEB_BUILD) $(JOBS)
	lintian --fail-on error,warning --info $(DEB_BUILD)/*.changes

# The package built once without its tests (the ones above ran them) and
# with every warning an error, then checked by lintian as `deb` checks it,
# installed into a throw-away root, run, upgraded and removed.
test-package:
	@if command -v dpkg >/dev/null 2>&1; then \
	    sh scripts/install-deps.sh deb && \
	    TESSARIN_WERROR=ON DEB_BUILD_OPTIONS="nocheck noddebs" sh scripts/build-deb.sh $(DEB_BUILD) $(JOBS) && \
	    sh tests/package/package_test.sh $(DEB_BUILD); \
	else \
	    echo "test-package: skipped, this system has no dpkg"; \
	fi

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD) $(WEB_BUILD) $(WEB_NATIVE)
