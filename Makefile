# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# make run   builds the game alone (program, asset generator, assets) and starts it
# make test  builds everything and runs every test (also under the sanitizers)
# make bench measures the game against this machine's limits
# make deb   builds the Debian package into dist/
# make windows cross-builds the game for 64-bit Windows (build-windows/) and
#            leaves its zip and installer in dist/
# make test-tsan  the threaded tests and 200 starts of the game under ThreadSanitizer
# make web   builds the game for web browsers into dist/zep-<version>-web.zip
.PHONY: all game build run test test-default test-asan test-tsan test-fuzz test-deb bench deb clean windows \
	test-windows web test-web

# Build and test jobs follow the machine.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

all: build

game:
	cmake --preset game
	cmake --build --preset game --parallel $(JOBS)

build:
	cmake --preset default
	cmake --build --preset default --parallel $(JOBS)

run: game
	./build/zep

test-default: build
	ctest --preset default --parallel $(JOBS)

test-asan:
	cmake --preset asan
	cmake --build --preset asan --parallel $(JOBS)
	ctest --preset asan --parallel $(JOBS)

# Not part of make test: the starts alone take several minutes.
test-tsan:
	cmake --preset tsan
	cmake --build --preset tsan --parallel $(JOBS)
	ctest --preset tsan --parallel $(JOBS)

test-fuzz:
	./scripts/fuzz-smoke 20

# Builds the package, installs it, plays it as an ordinary user, purges it.
test-deb: build deb
	./tests/deb/run.sh dist/zep_$$(dpkg-parsechangelog -S Version)_$$(dpkg-architecture -q DEB_HOST_ARCH).deb \
		build/zep-headless tests/runner/cases/win.in

# The Windows build's programs under Wine, beside this machine's build.
test-windows: build windows
	ctest --preset windows --parallel $(JOBS)
	@grep -h '^ok: replay:\|^start-up to window' build-windows/Testing/Temporary/LastTest.log || true

# The browser build: the same games replayed by the native runner and the
# runner built for node, then the page in headless Chromium.
test-web: build web
	/usr/bin/python3 tests/web/replays.py build build-web
	/usr/bin/python3 tests/web/page_test.py build build-web

test: test-default test-asan test-fuzz test-deb test-windows test-web

bench: build web
	./bench/run
	./bench/web build-web

deb:
	./scripts/build-deb

# A port's build: its static libraries (scripts/port-deps: minutes the first
# time, then cached outside the tree), the assets from this machine's
# generator (elsewhere the Vorbis encoder rounds differently), then the
# port's own preset.
define build-port
	@[ -f build/CMakeCache.txt ] || cmake --preset game
	cmake --build build --target zep-gen-assets --parallel $(JOBS)
	prefix=$$(./scripts/port-deps $(1)) && prefix=$$(echo "$$prefix" | tail -n 1) && \
	cmake --preset $(1) -DZEP_PORT_PREFIX="$$prefix" -DZEP_ASSET_GENERATOR=$(CURDIR)/build/zep-gen-assets
	cmake --build --preset $(1) --parallel $(JOBS)
endef

# The Windows programs, zip and installer.
windows:
	$(call build-port,windows)
	cmake --build --preset windows --target windows-dist

# The page and its package.
web:
	$(call build-port,web)
	mkdir -p dist
	cp build-web/zep-*-web.zip dist/

clean:
	rm -rf build build-asan build-tsan build-fuzz build-deb build-windows build-web dist
