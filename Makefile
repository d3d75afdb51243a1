# Builds every flavour from the same sources; see README.md.
FLAVOURS := i386 native octave
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all deps test demo clean $(FLAVOURS)

all: $(FLAVOURS)

deps:
	@tools/install-deps.sh

build/%/CMakeCache.txt:
	cmake -S . -B build/$* -DFLAVOUR=$* $(CMAKE_FLAGS)

$(FLAVOURS): %: build/%/CMakeCache.txt
	cmake --build build/$* -j $(JOBS)

test: deps
	$(MAKE) all
	@status=0; for f in $(FLAVOURS); do \
	  echo "=== tests: $$f"; \
	  ctest --test-dir build/$$f --output-on-failure -j $(JOBS) || status=1; \
	done; exit $$status

demo: deps octave
	octave-cli --no-gui --quiet tests/octave/gateway_demo.m

clean:
	rm -rf build
