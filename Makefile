# Builds every flavour from the same sources; see README.md.
FLAVOURS := i386 native octave octave-asan sanitize
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all deps user-deps test demo clean fuzz fuzz-targets fresh-check $(FLAVOURS)

all: $(FLAVOURS)

# The Debian packages: `user` for the demo and the package, `developer` (the
# user set and more) for everything else; see tools/install-deps.sh.
user-deps:
	@tools/install-deps.sh user

deps:
	@tools/install-deps.sh developer

build/%/CMakeCache.txt:
	cmake -S . -B build/$* -DFLAVOUR=$* $(CMAKE_FLAGS)

# libFuzzer needs clang. The fuzz flavour builds one fuzz target per module.
build/fuzz/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -DFLAVOUR=fuzz $(CMAKE_FLAGS)

fuzz-targets: build/fuzz/CMakeCache.txt
	cmake --build build/fuzz -j $(JOBS)

# `make test` runs each fuzz target for a minute; `make fuzz` for
# FUZZ_SECONDS each (half an hour unless set), all five at once. New inputs
# stay in build/fuzz/fuzzing/MODULE/corpus, failures in .../artifacts.
FUZZ_SECONDS ?= 1800
fuzz: deps fuzz-targets
	FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --test-dir build/fuzz -L fuzz --output-on-failure -j 5

$(FLAVOURS): %: build/%/CMakeCache.txt
	cmake --build build/$* -j $(JOBS)

test: deps
	$(MAKE) all fuzz-targets
	@status=0; for f in $(FLAVOURS); do \
	  echo "=== tests: $$f"; \
	  ctest --test-dir build/$$f --output-on-failure -j $(JOBS) || status=1; \
	done; \
	echo "=== tests: fuzz"; \
	env -u FUZZ_SECONDS ctest --test-dir build/fuzz -L fuzz --output-on-failure -j 5 || status=1; \
	exit $$status

# The demo needs only the user set and the Octave modules.
demo: user-deps
	@$(MAKE) --no-print-directory build/octave/CMakeCache.txt
	cmake --build build/octave --target dioptre meridian sampler camera_calibration camera_kernels camera_console camera_files camera_detection -j $(JOBS)
	@mkdir -p build/demo
	cd build/demo && octave-cli --no-gui --norc --quiet --no-history ../../examples/demo.m
	cd build/demo && octave-cli --no-gui --norc --quiet --no-history ../../examples/calibrate_synthetic.m
	octave-cli --no-gui --norc --quiet --no-history --eval \
	  "warning ('off', 'Octave:shadowed-function'); addpath ('examples'); \
	   fprintf ('Rectified views written to %s\n', rectified_views ('build/demo'))"
	cd build/demo && octave-cli --no-gui --norc --quiet --no-history --eval \
	  "warning ('off', 'Octave:shadowed-function'); addpath ('../../examples'); stereo_rig (pwd ());"

# The Octave package tarball, for pkg install.
.PHONY: package
package:
	packaging/make_tarball.sh build/package

# The modules' speed against the same model as Octave code, the direct C++
# loop over the classes and a trivial MEX call, about a minute, on one
# thread; then the refined lift in camera_kernels against its script version,
# on one thread and on all. Not part of `make test`. The calibration bench
# runs pinned to one core, BENCH_CPU (the last one unless set).
BENCH_CPU ?= $(shell echo $$(( $$(nproc) - 1 )))
.PHONY: bench
bench: deps octave
	cmake --build build/octave --target bench_tools -j $(JOBS)
	OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 \
	  octave-cli --no-gui --norc --quiet --no-history bench/bench.m build/octave
	@echo "=== the refined lift in compiled code against the same refinement in script code"
	OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 \
	  octave-cli --no-gui --norc --quiet --no-history bench/refined_lift.m build/octave > build/refined_lift.log
	@grep -vE '^(xi = |No distortion|Destroying class)' build/refined_lift.log
	@echo "=== CataCamera.calibrate against OpenCV's omnidir calibration, on core $(BENCH_CPU)"
	OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 taskset -c $(BENCH_CPU) \
	  octave-cli --no-gui --norc --quiet --no-history bench/calibration.m build/octave > build/calibration_bench.log
	@grep -vE '^(xi = |No distortion|Destroying class)' build/calibration_bench.log
	@echo "=== CataCamera.calibrate_stereo against OpenCV's omnidir stereo calibration, on core $(BENCH_CPU)"
	OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 taskset -c $(BENCH_CPU) \
	  octave-cli --no-gui --norc --quiet --no-history bench/stereo_calibration.m build/octave > build/stereo_calibration_bench.log
	@grep -vE '^(xi = |No distortion|Destroying class)' build/stereo_calibration_bench.log
	@echo "=== rectification: module camera_kernels against script code, and against OpenCV's omnidir"
	octave-cli --no-gui --norc --quiet --no-history bench/rectify_bench.m build/octave
	@if [ -x build/octave/bench/bench_rectify_opencv ]; then build/octave/bench/bench_rectify_opencv; \
	 else echo "(OpenCV's omnidir module is not installed: libopencv-contrib-dev)"; fi

# `make demo` and `make test` on an empty Debian 12 root, from the committed
# tree; needs root and network, takes a while. Not part of `make test`.
fresh-check:
	tools/fresh-check.sh

clean:
	rm -rf build
