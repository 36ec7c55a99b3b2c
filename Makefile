# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
# make run   builds the game alone (program, asset generator, assets) and starts it
# make test  builds everything and runs every test (also under the sanitizers)
# make bench measures the game against this machine's limits
# make deb   builds the Debian package into dist/
# make web   builds the game for web browsers into dist/zep-<version>-web.zip
.PHONY: all game build run test test-default test-asan test-fuzz test-deb test-web bench deb web clean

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

test-fuzz:
	./scripts/fuzz-smoke 20

# Builds the package, installs it, plays it as an ordinary user, purges it.
test-deb: build deb
	./tests/deb/run.sh dist/zep_$$(dpkg-parsechangelog -S Version)_$$(dpkg-architecture -q DEB_HOST_ARCH).deb \
		build/zep-headless tests/runner/cases/win.in

# The browser build: the same games replayed by the native runner and the
# runner built for node, then the page in headless Chromium.
test-web: build web
	/usr/bin/python3 tests/web/replays.py build build-web
	/usr/bin/python3 tests/web/page_test.py build build-web

test: test-default test-asan test-fuzz test-deb test-web

bench: build web
	./bench/run
	./bench/web build-web

deb:
	./scripts/build-deb

# The static libraries for Emscripten come from scripts/port-deps (minutes
# the first time, then cached); the assets from the native generator.
web:
	test -f build/CMakeCache.txt || cmake --preset game
	cmake --build build --target zep-gen-assets --parallel $(JOBS)
	ZEP_PORT_PREFIX=$$(./scripts/port-deps web | tail -n 1) && export ZEP_PORT_PREFIX && cmake --preset web
	cmake --build --preset web --parallel $(JOBS)
	mkdir -p dist
	cp build-web/zep-*-web.zip dist/

clean:
	rm -rf build build-asan build-fuzz build-deb build-web dist
