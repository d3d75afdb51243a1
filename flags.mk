# The compiler flags shared by every build of the modules, one set a line.
# CMake reads them (cmake/flags.cmake) and the Octave package's Makefile
# includes this file, so both builds compile the same code the same way.

# The camera model's results depend on every product and sum being rounded as
# written (exact relations between CataCamera and OmniLines, the same bits on
# i386 and x86-64): no fused multiply-add, no fast-math, and the square root
# as the one correctly rounded instruction, without a call into libm for errno.
FP_FLAGS := -ffp-contract=off -fno-fast-math -fno-math-errno

# The camera core's block operations are loops over many points: vectorise
# them fully.
KERNEL_FLAGS := -O3

# Only mexFunction and mexVersion leave a module; each module's copy of the
# binding layer binds to itself.
VISIBILITY_FLAGS := -fvisibility=hidden -fvisibility-inlines-hidden

# What users install carries no debug information: the octave flavour's
# modules, the i386 deliverables and the Octave package's modules (with it,
# camera_calibration alone is 34 MB, nearly all of it Ceres' and Eigen's
# templates). The developer flavours (native, sanitize, octave-asan, fuzz)
# keep the build type's -g. The last -g option wins, so this one goes after
# the build type's flags and mkoctfile's.
LEAN_FLAGS := -g0

# The sanitizer builds: AddressSanitizer and UndefinedBehaviorSanitizer, no
# recovery, out-of-range float-to-integer casts caught, and frame pointers
# for whole stacks in the reports.
SANITIZER_FLAGS := -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer
