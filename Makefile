# Builds every flavour from the same sources; see README.md.
FLAVOURS := i386 native octave sanitize
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all deps test demo clean fuzz $(FLAVOURS)

all: $(FLAVOURS)

deps:
	@tools/install-deps.sh

build/%/CMakeCache.txt:
	cmake -S . -B build/$* -DFLAVOUR=$* $(CMAKE_FLAGS)

# libFuzzer needs clang.
build/fuzz/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -DFLAVOUR=fuzz $(CMAKE_FLAGS)

$(FLAVOURS): %: build/%/CMakeCache.txt
	cmake --build build/$* -j $(JOBS)

test: deps
	$(MAKE) all
	@status=0; for f in $(FLAVOURS); do \
	  echo "=== tests: $$f"; \
	  ctest --test-dir build/$$f --output-on-failure -j $(JOBS) || status=1; \
	done; exit $$status

demo: deps octave
	@mkdir -p build/demo
	cd build/demo && octave-cli --no-gui --norc --quiet --no-history ../../examples/demo.m

# The Octave package tarball, for pkg install.
.PHONY: package
package:
	packaging/make_tarball.sh build/package

# The modules' speed against the same model as Octave code, the direct C++
# loop over the classes and a trivial MEX call: one table, about a minute.
# One thread; not part of `make test`.
.PHONY: bench
bench: deps octave
	cmake --build build/octave --target bench_tools -j $(JOBS)
	OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 \
	  octave-cli --no-gui --norc --quiet --no-history bench/bench.m build/octave

clean:
	rm -rf build
