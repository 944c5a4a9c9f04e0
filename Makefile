# Two entry points for a fresh Debian machine:
#   make run [ARGS="EASY"]   installs what is missing, builds and starts the game
#   make test                installs what is missing, builds and runs every test:
#                            the release build (with a whole scripted run under
#                            valgrind's memcheck) and, beside it, the same suite
#                            built with AddressSanitizer and
#                            UndefinedBehaviorSanitizer, and the browser
#                            edition's tests in headless Chromium
#   make web                 builds the browser edition into build/web/ and serves
#                            it on http://127.0.0.1:8000/
#   make web-dist            packs it for a web host: build/kelmory-web-<version>.tar.gz
#   make install [PREFIX=/usr/local] [DESTDIR=]   builds and installs the game
#   make uninstall           removes what the last `make install` installed
#   make package             builds build/kelmory_<version>_<arch>.deb
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: run test build-run build-test build-sanitize test-release test-sanitize \
	run-release run-sanitize run-web clean install uninstall package web build-web test-web \
	web-dist lint-web lint-cpp tree-test tree-sanitize tree-web tree-fuzz

run: build-run
	./build/release/kelmory $(ARGS)

build-run:
	@scripts/deps.sh run
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKELMORY_TESTS=OFF -DKELMORY_BENCH=OFF
	cmake --build build/release -j $(JOBS) --target kelmory

# The packages first, then the three builds at once under one budget of
# JOBS compiler jobs (make's job server, which CMake's makefiles share: one
# build's links and generators do not leave the cores idle), then every
# suite in one CTest run (tests/suite.sh): one scheduler for the release,
# sanitizer and browser tests under one budget of JOBS tests at once, at
# most half of them with an X server or Chromium; the lint runs among them.
# Much of the end-to-end tests' time is the program's own real time (a tune,
# a pause), which the other tests fill. It ends with a table of its parts.
test:
	@started=$$(date +%s.%N) && scripts/deps.sh test web web-test && \
	$(MAKE) --no-print-directory -j$(JOBS) --output-sync=target tree-test tree-sanitize tree-web tree-fuzz && \
	KELMORY_SUITE_STARTED=$$started $(SANITIZER_ENV) tests/suite.sh $(JOBS) build/test build/sanitize build/web build/suite build/fuzz

# One part on its own.
test-release: build-test
	@$(MAKE) --no-print-directory run-release
test-sanitize: build-sanitize
	@$(MAKE) --no-print-directory run-sanitize

run-release:
	cd build/test && ctest --output-on-failure -j $(JOBS)

# Any sanitizer finding ends the test that made it. LeakSanitizer stays on,
# except for the end-to-end scripts (their tests turn it off: the real binary
# loads the system's X11 and GL libraries, whose own allocations it would
# report).
SANITIZER_ENV = UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_stack_use_after_return=1
run-sanitize:
	cd build/sanitize && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

build-test:
	@scripts/deps.sh test
	@$(MAKE) --no-print-directory -j$(JOBS) tree-test

build-sanitize:
	@scripts/deps.sh test
	@$(MAKE) --no-print-directory -j$(JOBS) tree-sanitize

# The builds themselves, run by a make with -j: "+" hands its job server to
# CMake's makefiles.
tree-test:
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Release -DKELMORY_WERROR=ON
	+cmake --build build/test

tree-sanitize:
	cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMORY_WERROR=ON \
	  -DKELMORY_SANITIZE=ON -DKELMORY_BENCH=OFF
	+cmake --build build/sanitize

# The fuzz targets (tests/fuzz): clang's libFuzzer with its sanitizers.
tree-fuzz:
	CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMORY_WERROR=ON \
	  -DKELMORY_FUZZ=ON -DKELMORY_TESTS=OFF -DKELMORY_BENCH=OFF -DKELMORY_BACKENDS=headless \
	  -DKELMORY_PROGRAM_BACKEND=
	+cmake --build build/fuzz

# Installing asks for sudo only when the target folder is not writable.
SUDO_UNLESS_WRITABLE = d="$(DESTDIR)$(PREFIX)"; while [ ! -e "$$d" ]; do d=$$(dirname "$$d"); done; \
	sudo=""; [ -w "$$d" ] || [ "$$(id -u)" -eq 0 ] || sudo=sudo

# CMake lists every file it installed in install_manifest.txt (without
# DESTDIR); uninstall removes exactly those, and the game's own doc folder.
install: build-run
	cmake --build build/release -j $(JOBS) --target kelmory_install_data
	@$(SUDO_UNLESS_WRITABLE); set -x; DESTDIR="$(DESTDIR)" $$sudo cmake --install build/release --prefix "$(PREFIX)"

uninstall:
	@test -f build/release/install_manifest.txt || { echo "Nothing installed from build/release"; exit 1; }
	@$(SUDO_UNLESS_WRITABLE); set -x; \
	sed 's|^|$(DESTDIR)|' build/release/install_manifest.txt | tr '\n' '\0' | $$sudo xargs -0 rm -f; \
	$$sudo rmdir --ignore-fail-on-non-empty "$(DESTDIR)$$(sed -n 's|/kelmory/copyright$$|/kelmory|p' build/release/install_manifest.txt)"

package: build-run
	@scripts/deps.sh package
	cmake --build build/release -j $(JOBS) --target kelmory_install_data
	cd build/release && cpack -G DEB -B "$(CURDIR)/build"
	@ls -l build/kelmory_*.deb

# The browser edition: emscripten's optimiser needs Debian's node modules.
WEB_PORT ?= 8000
build-web:
	@scripts/deps.sh web
	@$(MAKE) --no-print-directory -j$(JOBS) tree-web

tree-web:
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build/web-build -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DKELMORY_BACKENDS=web -DKELMORY_PROGRAM_BACKEND=web -DKELMORY_TESTS=OFF -DKELMORY_BENCH=OFF \
	  -DKELMORY_WEB_DIR=$(CURDIR)/build/web
	+NODE_PATH=/usr/share/nodejs cmake --build build/web-build

web: build-web
	@echo "Kelmory in a browser: http://127.0.0.1:$(WEB_PORT)/  (Ctrl+C stops the server)"
	/usr/bin/python3 -m http.server --bind 127.0.0.1 $(WEB_PORT) --directory build/web

# The site with a gzip and a brotli copy of each file, for any static host.
VERSION = $(shell sed -n 's/^project.Kelmory VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
web-dist: build-web
	@scripts/deps.sh web-dist
	scripts/web_dist.sh build/web build/kelmory-web-$(VERSION).tar.gz

# The browser tests: the page's JavaScript through Debian's ESLint, then
# Debian's Chromium, headless, on the page served from 127.0.0.1; they print
# "N passed, N failed".
test-web: build-web
	@scripts/deps.sh web-test
	@$(MAKE) --no-print-directory run-web

WEB_JS = $(addprefix src/platform/web/,page.js display.js sleep.js sound.js input.js gamepad.js version.js journal.js \
	grid.js share.js speaker.js sw.js announce.js) src/review/page_review.js \
	tests/web/page_probe.js tests/web/recorder_worklet.js
lint-web:
	NODE_PATH=/usr/share/nodejs eslint --format unix --no-eslintrc --config tests/web/eslint.json $(WEB_JS)

# The C++ sources in the house format (.clang-format): nothing to change.
lint-cpp:
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

run-web: lint-web
	/usr/bin/python3 tests/web/web_test.py build/web

clean:
	rm -rf build
