# The two commands a newcomer needs: `make demo` and `make test`.
.PHONY: all deps build demo test check-format test-asan test-asan-gui test-tsan test-default bench \
	clean format \
	package tidy

JOBS ?= $(shell nproc)

# Compiler cache hits across checkouts: paths relative to the tree, the tree's place not hashed.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

demo: build
	scripts/demo.sh

# Formatting is checked first because it takes seconds; the sanitizer runs follow so that the
# output ends with the full suite's ctest summary.
test: deps check-format test-asan test-asan-gui test-tsan test-default

check-format: deps
	scripts/check-format.sh

test-asan:
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

# The GUI and its tests (offscreen) under ASan+UBSan; Debian's Qt itself is not instrumented.
test-asan-gui:
	cmake --preset asan-gui >/dev/null
	cmake --build --preset asan-gui -j $(JOBS)
	ctest --preset asan-gui

test-tsan:
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan

test-default: build
	ctest --preset default

bench: deps
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)
	scripts/bench.sh build/bench

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# A stripped Release DEB in build/package, checked with lintian. Not part of make test.
package:
	@scripts/install-deps.sh package
	scripts/package.sh build/package

# clang-tidy over the core folders in its own build tree; slow, so one job at low priority.
tidy:
	@scripts/install-deps.sh tidy
	scripts/tidy.sh build/tidy

clean:
	rm -rf build
