# Two entry points for a fresh Debian machine:
#   make run [ARGS="EASY"]   installs what is missing, builds and starts the game
#   make test                installs what is missing, builds and runs every test:
#                            the release build (with a whole scripted run under
#                            valgrind's memcheck), then the same suite built with
#                            AddressSanitizer and UndefinedBehaviorSanitizer
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: run test build-run build-test build-sanitize test-release test-sanitize clean

run: build-run
	./build/release/kelmory $(ARGS)

build-run:
	@scripts/deps.sh run
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKELMORY_TESTS=OFF -DKELMORY_BENCH=OFF
	cmake --build build/release -j $(JOBS) --target kelmory

test: test-release test-sanitize

test-release: build-test
	cd build/test && ctest --output-on-failure -j $(JOBS)

# Any sanitizer finding ends the test that made it. LeakSanitizer stays on,
# except for the end-to-end scripts: the real binary loads the system's X11
# and GL libraries, whose own allocations it would report.
SANITIZER_ENV = UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ASAN_OPTIONS=detect_stack_use_after_return=1
test-sanitize: build-sanitize
	cd build/sanitize && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS) -LE e2e
	cd build/sanitize && $(SANITIZER_ENV):detect_leaks=0 ctest --output-on-failure -j $(JOBS) -L e2e

build-test:
	@scripts/deps.sh test
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Release -DKELMORY_WERROR=ON
	cmake --build build/test -j $(JOBS)

build-sanitize:
	@scripts/deps.sh test
	cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELMORY_WERROR=ON \
	  -DKELMORY_SANITIZE=ON -DKELMORY_BENCH=OFF
	cmake --build build/sanitize -j $(JOBS)

clean:
	rm -rf build
