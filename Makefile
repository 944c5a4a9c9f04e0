# Two entry points for a fresh Debian machine:
#   make run [ARGS="EASY"]   installs what is missing, builds and starts the game
#   make test                installs what is missing, builds and runs every test
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: run test build-run build-test clean

run: build-run
	./build/release/kelmory $(ARGS)

build-run:
	@scripts/deps.sh run
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKELMORY_TESTS=OFF -DKELMORY_BENCH=OFF
	cmake --build build/release -j $(JOBS) --target kelmory

test: build-test
	cd build/test && ctest --output-on-failure -j $(JOBS)

build-test:
	@scripts/deps.sh test
	cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Release -DKELMORY_WERROR=ON
	cmake --build build/test -j $(JOBS)

clean:
	rm -rf build
