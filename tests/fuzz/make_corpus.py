#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets: valid calls of every module
function, in the input layout that tests/fuzz/driver.cpp reads.

    tests/fuzz/make_corpus.py [FOLDER]    (default: tests/fuzz/corpus)

Each seed is a short session: it makes objects, uses them, and deletes some
of them (the driver deletes the rest).
"""
import math
import os
import struct
import sys

# Argument classes, in the driver's order.
DOUBLE, COMPLEX, SINGLE, INT8, UINT8, INT16, UINT16, INT32, UINT32, INT64, UINT64, \
    LOGICAL, CHAR, CELL, HANDLES, EARLIER = range(16)
SPARSE = 0x10

# Indexes into the driver's table of interesting doubles.
NAN, INF = 5, 6


def number(v):
    """One element: raw bits of a double (the table is for mutations)."""
    return bytes([0xF0]) + struct.pack("<d", v)


def call(id, nlhs, *args):
    return bytes([0, id + 1, nlhs, len(args)]) + b"".join(args)


def shape(dims):
    if dims == (1, 1):
        return bytes([0])
    if len(dims) == 2 and dims[0] == 1 and dims[1] <= 5:
        return bytes([1, dims[1]])
    if len(dims) == 2 and dims[1] == 1 and dims[0] <= 5:
        return bytes([2, dims[0]])
    if len(dims) == 2 and max(dims) <= 4:
        return bytes([3, dims[0], dims[1]])
    if max(dims) <= 4:
        return bytes([7, len(dims)] + list(dims))
    # Sizes up to 255: a row, a column, a matrix, rows x cols x channels.
    if len(dims) == 2 and dims[0] == 1:
        return bytes([0xF0, dims[1]])
    if len(dims) == 2 and dims[1] == 1:
        return bytes([0xF1, dims[0]])
    assert len(dims) in (2, 3) and max(dims) <= 255, dims
    return bytes([0xF0 + len(dims)] + list(dims))


def doubles(dims, values):
    n = 1
    for d in dims:
        n *= d
    values = (list(values) * n)[:n]
    return bytes([DOUBLE]) + shape(dims) + b"".join(number(v) for v in values)


def scalar(v):
    return doubles((1, 1), [v])


def integers(cls, dims, values):
    # Raw bytes of each element (byte 0xF0 first), little-endian at the width.
    width = {INT8: 1, UINT8: 1, INT16: 2, UINT16: 2, INT32: 4, UINT32: 4, INT64: 8, UINT64: 8}[cls]
    out = bytes([cls]) + shape(dims)
    for v in values:
        out += bytes([0xF0]) + (v % (1 << (8 * width))).to_bytes(width, "little")
    return out


# An empty array whose second size is 2^40 (shape kind 4 of the driver).
HUGE_EMPTY = bytes([4, 5, 1, 3, 0])


def handles(dims, made):
    """Handles made earlier in the input, by their order of making."""
    return bytes([HANDLES]) + shape(dims) + b"".join(bytes([0, k]) for k in made)


def handle(k):
    return handles((1, 1), [k])


def null_handle():
    return bytes([HANDLES]) + shape((1, 1)) + bytes([3])


def old_layout_handle(k):
    """Handle k as an older build wrote it: the low half of its word alone."""
    return bytes([HANDLES]) + shape((1, 1)) + bytes([8, k])


def empty_real_handles(dims):
    """An empty array of handles that arrives real."""
    return bytes([HANDLES]) + shape(dims) + bytes([1])


def reused(new, use, delete):
    """Make, delete, make again (most often at the same address), then use
    the first handle (stale) and the second (live)."""
    return new + delete(0) + new + use(0) + use(1) + delete(0) + delete(1)


def text(index, row=True):
    """One of the module's texts, as a 1 x n row (or an n x 1 column)."""
    return bytes([CHAR, index, 1 if row else 2])


def characters(dims, units):
    """Units of its own (where the module takes any text)."""
    return bytes([CHAR, 0x80]) + shape(dims) + b"".join(bytes([0xF0]) + struct.pack("<H", u) for u in units)


# ---- dioptre ------------------------------------------------------------
# Texts: valid, warnings, long, short, empty, nan, free, folder, missing,
# a name with a quote and format directives, the empty name, the valid name
# with a NUL and more after it, a NUL alone.
VALID, WARNINGS, LONG, SHORT, EMPTY, WILD, FREE, FOLDER, MISSING, QUOTED, NAMELESS, NUL_AFTER_VALID, \
    NUL = range(13)
D_DELETE, D_DISTORTION, D_GETV, D_LIFT_PROJECTIVE, D_LIFT_SPHERE, D_NEW, D_REPROJECTION, \
    D_SPACE2PLANE, D_UNDIST2PLANE = range(9)


def dioptre_seeds():
    new = call(D_NEW, 1, text(VALID))
    u = doubles((1, 5), [100, 200, 320, 400, 600])
    yield "files", b"".join(call(D_NEW, 1, text(k)) for k in range(11))
    yield "getV", new + call(D_GETV, 1, handle(0)) + call(D_DELETE, 0, handle(0))
    yield "getV_array", new + call(D_NEW, 1, text(WARNINGS)) + call(D_GETV, 1, handles((2, 1), [0, 1])) + \
        call(D_GETV, 1, handles((1, 2), [1, 0]))
    yield "lift_sphere", new + call(D_LIFT_SPHERE, 3, handle(0), u, scalar(240))
    yield "lift_sphere_objects", new + call(D_NEW, 1, text(FREE)) + \
        call(D_LIFT_SPHERE, 3, handles((2, 1), [0, 1]), doubles((2, 1), [300, 10]), scalar(240))
    yield "lift_projective", new + call(D_LIFT_PROJECTIVE, 3, handle(0), integers(INT32, (2, 2), [1, -2, 300, 4]),
                                        doubles((2, 2), [0, 1, 2, 3]))
    yield "space2plane", new + call(D_SPACE2PLANE, 8, handle(0), doubles((1, 3), [0.1, -0.2, 0.3]), scalar(0.2),
                                    doubles((1, 3), [1, 2, 3]))
    yield "reprojectionDist", new + call(D_REPROJECTION, 1, handle(0), scalar(0.1), scalar(0.2), scalar(1),
                                         doubles((1, 1, 3), [0.2, 0.3, 0.4]), scalar(0.1), scalar(2))
    yield "undist2plane", new + call(D_UNDIST2PLANE, 2, handle(0), doubles((3, 1), [0, 0.1, -0.1]),
                                     integers(UINT8, (3, 1), [0, 1, 200]))
    yield "distortion", new + call(D_DISTORTION, 0, handle(0), scalar(0.1), scalar(0.2), scalar(0), scalar(0))
    yield "delete", new + call(D_DELETE, 0, handle(0)) + call(D_DELETE, 0, null_handle()) + \
        call(D_GETV, 1, handle(0))
    yield "wild", call(D_NEW, 1, text(WILD)) + call(D_LIFT_SPHERE, 3, handle(0), u, scalar(float("nan"))) + \
        call(D_SPACE2PLANE, 8, handle(0), scalar(0), scalar(0), scalar(0))
    yield "empty", new + call(D_LIFT_SPHERE, 3, handle(0), doubles((0, 0), []), doubles((0, 0), []))
    # A 0 x 2^40 name is empty: nothing to copy, however many columns.
    yield "empty_name_huge", call(D_NEW, 1, bytes([CHAR, VALID]) + HUGE_EMPTY)
    yield "nul_names", call(D_NEW, 1, text(NUL_AFTER_VALID)) + call(D_NEW, 1, text(NUL)) + \
        call(D_NEW, 1, text(NUL_AFTER_VALID, row=False))
    yield "reused_address", reused(new, lambda k: call(D_GETV, 1, handle(k)),
                                   lambda k: call(D_DELETE, 0, handle(k)))
    yield "old_layout", new + call(D_GETV, 1, old_layout_handle(0)) + call(D_DELETE, 0, old_layout_handle(0))
    yield "empty_real_handles", call(D_GETV, 1, empty_real_handles((1, 0))) + \
        call(D_LIFT_SPHERE, 3, empty_real_handles((0, 3)), scalar(1), scalar(2)) + \
        call(D_DELETE, 0, empty_real_handles((0, 0)))
    # One object, every number an array of the common shape: the block forms.
    row = doubles((1, 4), [0.1, -0.2, 0.3, 2])
    yield "blocks", new + call(D_LIFT_SPHERE, 3, handle(0), u, doubles((1, 5), [240, 0, 480, 10, 300])) + \
        call(D_LIFT_PROJECTIVE, 3, handle(0), integers(INT16, (2, 2), [1, 2, 3, 4]), doubles((2, 2), [5, 6, 7, 8])) + \
        call(D_SPACE2PLANE, 8, handle(0), row, row, doubles((1, 4), [1, 1, -1, 0])) + \
        call(D_UNDIST2PLANE, 2, handle(0), row, row) + \
        call(D_REPROJECTION, 1, handle(0), row, row, row, row, doubles((1, 4), [1, 2, 3, 4]), row)


# ---- meridian -----------------------------------------------------------
M_DELETE, M_DISTORTION, M_LIFT_PROJECTIVE, M_LIFT_SPHERE, M_NEW, M_REPROJECTION, M_SPACE2PLANE, \
    M_STEP, M_UNDIST2PLANE = range(9)
CAMERA = [0.8, -0.3, 0.12, 0.002, -0.0013, 400, 410, 320, 240]


def meridian_new(xi=None):
    return call(M_NEW, 1, *([xi if xi else scalar(CAMERA[0])] + [scalar(v) for v in CAMERA[1:]]))


def meridian_seeds():
    new = meridian_new()
    u = doubles((1, 4), [100, 200, 320, 600])
    yield "new", new + call(M_DELETE, 0, handle(0))
    yield "new_array", meridian_new(doubles((1, 3), [0.7, 0.8, 0.9])) + \
        call(M_LIFT_SPHERE, 3, bytes([EARLIER, 0]), scalar(100), scalar(200))
    yield "new_integers", call(M_NEW, 1, *[integers(INT32, (1, 1), [v]) for v in [1, 0, 0, 0, 0, 400, 400, 320, 240]])
    yield "lift_sphere", new + call(M_LIFT_SPHERE, 3, handle(0), u, scalar(240))
    yield "lift_projective", new + call(M_LIFT_PROJECTIVE, 0, handle(0), scalar(100), scalar(200), scalar(0),
                                        scalar(0), scalar(0))
    yield "distortion", new + call(M_DISTORTION, 0, handle(0), scalar(0.1), scalar(0.2), scalar(0), scalar(0))
    yield "reprojectionDist", new + call(M_REPROJECTION, 1, handle(0), doubles((2, 2), [0.1, 0.2, 0.3, 0.4]),
                                         scalar(0.2), scalar(1), scalar(0.2), scalar(0.1), scalar(2))
    yield "space2plane", new + call(M_SPACE2PLANE, 2, handle(0), doubles((3, 1), [0.1, 0, -0.1]), scalar(0.2),
                                    scalar(1))
    yield "step", new + meridian_new() + call(M_STEP, 1, handles((1, 2), [0, 1]), doubles((1, 2), [1, -2]))
    yield "undist2plane", new + call(M_UNDIST2PLANE, 2, handle(0), scalar(0.1), doubles((1, 1, 3), [0, 0.1, 0.2]))
    yield "delete", new + call(M_DELETE, 0, handle(0)) + call(M_DELETE, 0, null_handle()) + \
        call(M_STEP, 1, handle(0), scalar(1))
    yield "reused_address", reused(new, lambda k: call(M_STEP, 1, handle(k), scalar(2)),
                                   lambda k: call(M_DELETE, 0, handle(k)))
    yield "old_layout", new + call(M_STEP, 1, old_layout_handle(0), scalar(2))
    yield "empty_real_handles", call(M_LIFT_SPHERE, 3, empty_real_handles((1, 0)), scalar(1), scalar(2)) + \
        call(M_STEP, 1, empty_real_handles((0, 2)), scalar(1))
    # One object, every number an array of the common shape: the block forms.
    row = doubles((3, 1), [0.1, -0.2, 2])
    yield "blocks", new + call(M_LIFT_SPHERE, 3, handle(0), u, doubles((1, 4), [240, 0, 480, 10])) + \
        call(M_SPACE2PLANE, 2, handle(0), row, row, integers(INT8, (3, 1), [1, -1, 0])) + \
        call(M_UNDIST2PLANE, 2, handle(0), row, row) + \
        call(M_REPROJECTION, 1, handle(0), row, row, row, row, doubles((3, 1), [1, 2, 3]), row) + \
        call(M_STEP, 1, handle(0), row)


# ---- sampler ------------------------------------------------------------
(S_GET_VAR, S_SET_VAR, S_FLIP_CASE, S_GET_STR, S_PRINT_CMAT, S_PRINT_MAT, S_PRINT_NUM, S_PRINT_STR,
 S_PRINT_VEC, S_STRCMP, S_ABC_DELETE, S_ABC_GET_GHI, S_ABC_SET_GHI, S_ABC_GET_JKL, S_ABC_SET_JKL,
 S_ABC_JKL_PLUS, S_ABC_NEW) = range(17)
HELLO, HI, ABC, ABD, ACCENT, DIRECTIVES = range(6)


def sampler_seeds():
    new = call(S_ABC_NEW, 1)
    yield "variable", call(S_SET_VAR, 0, scalar(0.1)) + call(S_GET_VAR, 1) + \
        call(S_SET_VAR, 0, integers(INT16, (1, 1), [-3])) + call(S_GET_VAR, 0)
    yield "flip_case", call(S_FLIP_CASE, 1, text(HELLO)) + call(S_FLIP_CASE, 1, characters((2, 2), b"aCbD")) + \
        call(S_FLIP_CASE, 1, text(ACCENT))
    yield "get_str", call(S_GET_STR, 1, scalar(0)) + call(S_GET_STR, 1, scalar(1.7)) + call(S_GET_STR, 1, scalar(-1))
    yield "print_cmat", call(S_PRINT_CMAT, 1, characters((2, 2), b"acbd"))
    yield "print_mat", call(S_PRINT_MAT, 1, doubles((2, 2), [1, 3, 2, 4])) + \
        call(S_PRINT_MAT, 1, doubles((2, 2, 2), range(8)))
    yield "print_num", call(S_PRINT_NUM, 1, doubles((1, 2), [1.5, 2]))
    yield "print_str", call(S_PRINT_STR, 0, text(HI)) + call(S_PRINT_STR, 0, text(DIRECTIVES))
    yield "print_vec", call(S_PRINT_VEC, 1, doubles((3, 1), [1, 2, 3])) + call(S_PRINT_VEC, 1, doubles((1, 3), [1, 2, 3]))
    yield "real_strcmp", call(S_STRCMP, 1, text(ABC), text(ABD)) + call(S_STRCMP, 1, text(ABC), text(ABC))
    yield "ghi", call(S_ABC_SET_GHI, 0, scalar(7)) + call(S_ABC_GET_GHI, 1)
    yield "jkl", new + call(S_ABC_SET_JKL, 0, handle(0), scalar(2.5)) + call(S_ABC_GET_JKL, 1, handle(0)) + \
        call(S_ABC_JKL_PLUS, 1, handle(0), doubles((1, 3), [1, 2, 3]))
    yield "jkl_array", new + new + call(S_ABC_GET_JKL, 1, handles((1, 2), [0, 1])) + \
        call(S_ABC_JKL_PLUS, 1, handles((1, 2), [1, 0]), scalar(1))
    yield "delete", new + call(S_ABC_DELETE, 0, handle(0)) + call(S_ABC_DELETE, 0, null_handle()) + \
        call(S_ABC_GET_JKL, 1, handle(0))
    yield "reused_address", reused(new, lambda k: call(S_ABC_GET_JKL, 1, handle(k)),
                                   lambda k: call(S_ABC_DELETE, 0, handle(k)))
    yield "old_layout", new + call(S_ABC_SET_JKL, 0, old_layout_handle(0), scalar(1))
    yield "empty_real_handles", call(S_ABC_GET_JKL, 1, empty_real_handles((1, 0))) + \
        call(S_ABC_JKL_PLUS, 1, empty_real_handles((0, 0)), scalar(1))
    # 0 x 2^40 arrays: 2^40 empty vectors or columns, nothing to print, no
    # time to take; an empty text however many columns.
    empty = bytes([DOUBLE]) + HUGE_EMPTY
    empty_text = bytes([CHAR, 0x80]) + HUGE_EMPTY
    yield "empty_huge", call(S_PRINT_VEC, 1, empty) + call(S_PRINT_MAT, 1, empty) + \
        call(S_PRINT_CMAT, 1, empty_text) + call(S_FLIP_CASE, 1, empty_text) + call(S_PRINT_STR, 0, empty_text) + \
        call(S_STRCMP, 1, empty_text, text(ABC))


# ---- camera_kernels ------------------------------------------------------
K_MAP, K_REMAP, K_REFINE = range(3)
PERSPECTIVE, CYLINDRICAL, LONGLAT, STEREOGRAPHIC, SPHERE, PROJECTIVE, SPHERE_CAPITAL, EMPTY_TEXT = range(8)
PARAMS = [0.9, -0.08, 0.015, 1e-3, 1e-3, 300, 300, 320, 240]
# A camera whose pixels of a narrow view land inside a 4 x 5 image.
SMALL_PARAMS = [0.9, -0.08, 0.015, 1e-3, 1e-3, 3, 3, 2, 1.5]
EYE = [1, 0, 0, 0, 1, 0, 0, 0, 1]


def matrix(rows):
    """A matrix given by its rows, column-major as the host keeps it."""
    return doubles((len(rows), len(rows[0])), [rows[i][j] for j in range(len(rows[0])) for i in range(len(rows))])


def knew(f, rows, cols, skew=0.0):
    return matrix([[f, skew, (cols - 1) / 2], [0, f, (rows - 1) / 2], [0, 0, 1]])


def kernel_map(mode, K, rows, cols, params=PARAMS, R=EYE, mirrored=0, image=(480, 640), threads=0):
    image_size = doubles((1, 2), list(image)) if image else doubles((0, 0), [])
    return call(K_MAP, 2, text(mode), K, doubles((1, 2), [rows, cols]), doubles((3, 3), R),
                doubles((1, 9), params), scalar(mirrored), image_size, scalar(threads))


def kernel_remap(img, mu, mv, fill=0, threads=0):
    return call(K_REMAP, 1, img, mu, mv, scalar(fill), scalar(threads))


def kernel_refine(camera, u, v, form=SPHERE, mirrored=0, tolerance=1e-9, max_steps=10, threads=0):
    def number(x):
        return x if isinstance(x, bytes) else scalar(x)
    camera = [number(c) for c in camera]
    return call(K_REFINE, 5, *camera, scalar(mirrored), text(form), u, v, number(tolerance),
                number(max_steps), scalar(threads))


def image(cls, dims, seed=7):
    """An image of the class with values spread over its range (doubles: 0 to 1)."""
    n = 1
    for d in dims:
        n *= d
    values = [(seed * (k + 1) * 37) % 256 for k in range(n)]
    if cls == UINT8:
        return integers(UINT8, dims, values)
    if cls == UINT16:
        return integers(UINT16, dims, [v * 257 for v in values])
    fractions = [v / 255 for v in values]
    if cls == SINGLE:
        return bytes([SINGLE]) + shape(dims) + b"".join(bytes([0xF0]) + struct.pack("<f", v) for v in fractions)
    return doubles(dims, fractions)


def camera_kernels_seeds():
    nan, inf = float("nan"), float("inf")
    c = math.cos(0.3)
    s = math.sin(0.3)
    turn = [c, s, 0, -s, c, 0, 0, 0, 1]  # column-major, about z
    yield "map_modes", kernel_map(PERSPECTIVE, knew(40, 24, 32), 24, 32) + \
        kernel_map(CYLINDRICAL, matrix([[32 / (2 * math.pi), 0, 15.5], [0, -10, 12], [0, 0, 1]]), 24, 32) + \
        kernel_map(LONGLAT, matrix([[32 / math.pi, 0, 0], [0, 24 / math.pi, 0], [0, 0, 1]]), 24, 32, R=turn) + \
        kernel_map(STEREOGRAPHIC, knew(10, 24, 32), 24, 32, mirrored=1, image=None)
    # A map whose pixels fall inside a small image, then that image remapped.
    yield "map_remap", kernel_map(PERSPECTIVE, knew(4, 6, 8), 6, 8, params=SMALL_PARAMS, image=(4, 5)) + \
        kernel_remap(image(UINT8, (4, 5, 3)), bytes([EARLIER, 0]), bytes([EARLIER, 1]), 255, 2)
    # More than one chunk of pixels, on several threads, on all, on far more than there are.
    yield "map_threads", kernel_map(PERSPECTIVE, knew(40, 40, 64), 40, 64, threads=3) + \
        kernel_map(LONGLAT, knew(20, 40, 64), 40, 64, threads=4096) + \
        kernel_map(CYLINDRICAL, knew(20, 40, 64), 40, 64, threads=1e10)
    # Sizes beyond any memory: refused. (2^31 x 1 needs 32 GiB.)
    yield "map_huge", kernel_map(PERSPECTIVE, knew(40, 24, 32), 1e10, 1) + \
        kernel_map(PERSPECTIVE, knew(40, 24, 32), 2147483648, 2147483648) + \
        kernel_map(PERSPECTIVE, knew(40, 24, 32), 2147483648, 1) + \
        kernel_map(PERSPECTIVE, knew(40, 24, 32), 9007199254740992, 9007199254740992) + \
        kernel_map(PERSPECTIVE, knew(40, 24, 32), 2, 2, image=(1e300, 1))
    yield "map_refused", kernel_map(PERSPECTIVE, matrix([[1, 2, 3], [2, 4, 6], [0, 0, 1]]), 2, 2) + \
        kernel_map(PERSPECTIVE, knew(nan, 2, 2), 2, 2) + \
        kernel_map(PERSPECTIVE, knew(4, 2, 2), 2, 2, R=[2, 0, 0, 0, 2, 0, 0, 0, 2]) + \
        kernel_map(PERSPECTIVE, knew(4, 2, 2), 2, 2, R=[1, 0, 0, 0, 1, 0, 0, 0, -1]) + \
        kernel_map(PERSPECTIVE, knew(4, 2, 2), 2.5, 2) + \
        kernel_map(PERSPECTIVE, knew(4, 2, 2), 0, 2) + \
        kernel_map(PERSPECTIVE, knew(4, 2, 2), inf, 2) + \
        kernel_map(PERSPECTIVE, knew(4, 2, 2), 2, 2, mirrored=2) + \
        kernel_map(PERSPECTIVE, knew(4, 2, 2), 2, 2, threads=-1) + \
        kernel_map(PERSPECTIVE, knew(4, 2, 2), 2, 2, threads=nan) + \
        kernel_map(SPHERE_CAPITAL, knew(4, 2, 2), 2, 2) + kernel_map(EMPTY_TEXT, knew(4, 2, 2), 2, 2) + \
        call(K_MAP, 2, text(PERSPECTIVE), doubles((3, 3), EYE), doubles((1, 2), [2, 2]), doubles((3, 3), EYE),
             doubles((1, 9), PARAMS), scalar(0), doubles((1, 3), [1, 2, 3]), scalar(0))
    # Cameras of wild numbers: every pixel NaN or wherever they fall.
    yield "map_wild_camera", kernel_map(PERSPECTIVE, knew(4, 3, 3), 3, 3, params=[nan] * 9) + \
        kernel_map(PERSPECTIVE, knew(4, 3, 3), 3, 3, params=[1e300, -1e300, inf, 0, 0, 0, -0.0, inf, nan]) + \
        kernel_map(STEREOGRAPHIC, knew(4, 3, 3), 3, 3, params=[2.5, 0.3, -0.1, 0, 0, 300, 300, 0, 0])
    # Every class and channel count, the fill value outside the image, on a NaN
    # map entry and at the last column and row (no neighbour there).
    mu = doubles((3, 3), [0, 1.5, 3, 3.999, -0.5, nan, 2.25, 1e300, -inf])
    mv = doubles((3, 3), [0, 0.5, 2, 1, 2.999, 0, 3, 1, 0])
    seed = b""
    for cls, channels, fill in ((UINT8, 1, -1), (UINT8, 3, 300), (UINT16, 2, 65535.5), (SINGLE, 3, nan),
                                (DOUBLE, 4, inf), (UINT16, 5, -inf), (DOUBLE, 1, 1e300)):
        seed += kernel_remap(image(cls, (4, 3, channels) if channels > 1 else (4, 3)), mu, mv, fill,
                             channels - 1)
    yield "remap_classes", seed
    # Images of one pixel, row or column, none at all; maps that are empty or
    # of two sizes; an image of four dimensions and one of a class remap
    # does not take.
    one = doubles((1, 1), [0.0])
    yield "remap_odd", kernel_remap(image(UINT8, (1, 1)), mu, mv) + kernel_remap(image(DOUBLE, (1, 7)), mu, mv) + \
        kernel_remap(image(SINGLE, (7, 1)), mu, mv) + kernel_remap(doubles((0, 0), []), mu, mv) + \
        kernel_remap(bytes([UINT8]) + HUGE_EMPTY, mu, mv) + \
        kernel_remap(image(UINT8, (2, 2)), doubles((0, 0), []), doubles((0, 0), [])) + \
        kernel_remap(image(UINT8, (2, 2)), doubles((1, 0), []), doubles((0, 1), [])) + \
        kernel_remap(image(UINT8, (2, 2)), mu, doubles((1, 9), [0] * 9)) + \
        kernel_remap(image(UINT8, (2, 2, 1, 2)), one, one) + \
        kernel_remap(integers(INT16, (2, 2), [1, 2, 3, 4]), one, one) + \
        kernel_remap(image(DOUBLE, (2, 2)), integers(INT32, (1, 1), [0]), one)
    # Images without channels, which come without storage: maps inside their
    # extent find no pixel to read.
    yield "remap_no_channels", kernel_remap(image(UINT8, (4, 5, 0)), mu, mv) + \
        kernel_remap(image(DOUBLE, (4, 5, 0)), doubles((1, 2), [1.5, 2.25]), doubles((1, 2), [1.5, 0.5]))
    u = doubles((2, 3), [0, 100, 320, 639, 1e6, nan])
    yield "refine_scalar", kernel_refine(PARAMS, u, scalar(240)) + \
        kernel_refine(PARAMS, u, scalar(240), form=PROJECTIVE, mirrored=1, tolerance=1e-6, max_steps=3, threads=1)
    # A camera per pixel: every number of u's size, or some.
    per_pixel = [doubles((2, 3), [0.9, 0.8, 1.0, 1.2, 0.0, nan]), -0.3, 0.1, 0, 0,
                 doubles((2, 3), [300, 310, 320, 330, 340, 350]), 300, 320, 240]
    yield "refine_per_pixel", kernel_refine(per_pixel, u, doubles((2, 3), [240, 0, 479, 10, 20, 30])) + \
        kernel_refine(per_pixel, u, scalar(240), form=PROJECTIVE, mirrored=1, threads=2) + \
        kernel_refine([doubles((1, 2), [0.9, 0.9])] + PARAMS[1:], u, scalar(240))
    # One camera and a pixel per element of u and v: the batched loop.
    row = [13.0 * k for k in range(40)]
    yield "refine_batched", kernel_refine(PARAMS, doubles((1, 40), row), doubles((1, 40), row[::-1])) + \
        kernel_refine(PARAMS, doubles((1, 40), row), doubles((1, 40), row), form=PROJECTIVE, mirrored=1)
    # The steps: none, a tolerance that cannot be reached (every step taken),
    # the largest count on no pixel, and the tests of the numbers.
    yield "refine_steps", kernel_refine(PARAMS, scalar(100), scalar(200), max_steps=0) + \
        kernel_refine(PARAMS, scalar(100), scalar(200), tolerance=1e-300, max_steps=1000) + \
        kernel_refine(PARAMS, doubles((0, 0), []), scalar(200), max_steps=9007199254740992) + \
        kernel_refine(PARAMS, scalar(100), scalar(200), tolerance=inf) + \
        kernel_refine(PARAMS, scalar(100), scalar(200), tolerance=0) + \
        kernel_refine(PARAMS, scalar(100), scalar(200), tolerance=nan) + \
        kernel_refine(PARAMS, scalar(100), scalar(200), max_steps=-1) + \
        kernel_refine(PARAMS, scalar(100), scalar(200), max_steps=0.5) + \
        kernel_refine(PARAMS, scalar(100), scalar(200), max_steps=1e300) + \
        kernel_refine(PARAMS, scalar(100), scalar(200), threads=1e300) + \
        kernel_refine(PARAMS, scalar(100), scalar(200), mirrored=0.5) + \
        kernel_refine(PARAMS, scalar(100), scalar(200), form=PERSPECTIVE)
    # Every number broadcasts as in every vectorised function, in one pass:
    # a camera per element of a 2 x 2 x 2 u, a 2 x 2 tolerance and max_steps
    # beside 2 x 2 pixels, a single u beside an array v, pixels laid out
    # 1 x 1 x N and N x 1, and arrays of two sizes (refused).
    cube = doubles((2, 2, 2), [0, 100, 200, 300, 400, 500, 600, 639])
    square = doubles((2, 2), [5, 600, 330, 20])
    # A camera whose distortion folds hard: pixels that creep towards their
    # targets without reaching them end within the bound, whatever max_steps.
    creeping = [0.17961720442122114, -7.5525373811961147, 0.00025233520731721566, -0.00094986485503479364,
                -0.010853546705175495, 37985.195176135428, 486990.23290186859, -186.7331461785094, -497.47204553095969]
    yield "refine_creeping", kernel_refine(creeping, doubles((1, 3), [6000, 7250, 8500]), doubles((1, 3), [-2000, 0.3, 1600]),
                                           max_steps=1e9) + \
        kernel_refine(creeping, doubles((1, 3), [6500, 7252.5248868126719, 8000]), scalar(0.31151854134810381),
                      tolerance=1e-300, max_steps=9007199254740992, mirrored=1)
    yield "refine_broadcast", kernel_refine([doubles((2, 2, 2), [0.9, 1.1, 0.5, 1.0, 1.3, 0.9, 0.8, 0.7])] + PARAMS[1:],
                                            cube, scalar(240)) + \
        kernel_refine(PARAMS, square, doubles((2, 2), [470, 20, 250, 400]),
                      tolerance=doubles((2, 2), [1e-9, 1e-3, 1e-6, inf])) + \
        kernel_refine(PARAMS, square, scalar(240), max_steps=doubles((2, 2), [10, 0, 3, 1000])) + \
        kernel_refine(PARAMS, scalar(5), doubles((1, 3), [0, 240, 479])) + \
        kernel_refine(PARAMS, doubles((1, 1, 40), row), doubles((1, 1, 40), row[::-1])) + \
        kernel_refine(PARAMS, doubles((40, 1), row), scalar(100), threads=2) + \
        kernel_refine([doubles((1, 1, 2), [0.9, 1.1])] + PARAMS[1:], cube, scalar(240)) + \
        kernel_refine(PARAMS, square, scalar(240), tolerance=doubles((1, 4), [1e-9] * 4))
    # Numbers of every class read by their value: uint8 200 is pixel 200.
    yield "refine_classes", kernel_refine(PARAMS, integers(UINT8, (1, 2), [200, 255]), integers(UINT16, (1, 1), [40000])) + \
        kernel_refine(PARAMS, integers(INT16, (1, 2), [-200, 300]), scalar(240), max_steps=integers(UINT8, (1, 1), [10]))
    # IDs out of the table, wrong arities.
    yield "bad_calls", call(3, 1) + call(-1, 0) + call(K_MAP, 1, scalar(1)) + call(K_REMAP, 0) + \
        call(K_REFINE, 4, *[scalar(0)] * 16) + call(K_MAP, 3, *[scalar(0)] * 8)


# ---- camera_calibration ------------------------------------------------
TRUTH = [0.9, -0.1, 0.02, 0, 0, 350, 352, 320, 240]


def rotation(w):
    """The rotation of angle |w| about w, as rows."""
    a = math.sqrt(sum(x * x for x in w))
    if a == 0:
        return [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
    k = [x / a for x in w]
    K = [[0, -k[2], k[1]], [k[2], 0, -k[0]], [-k[1], k[0], 0]]
    KK = [[sum(K[i][m] * K[m][j] for m in range(3)) for j in range(3)] for i in range(3)]
    return [[(i == j) + math.sin(a) * K[i][j] + (1 - math.cos(a)) * KK[i][j] for j in range(3)] for i in range(3)]


def project(p, X):
    """The pixel of a camera point: onto the sphere, through the centre shifted
    by xi, distorted, to pixels."""
    xi, k1, k2, p1, p2, g1, g2, u0, v0 = p
    r = math.sqrt(sum(x * x for x in X))
    mx, my = X[0] / (X[2] + xi * r), X[1] / (X[2] + xi * r)
    r2 = mx * mx + my * my
    radial = k1 * r2 + k2 * r2 * r2
    dx = mx * radial + 2 * p1 * mx * my + p2 * (r2 + 2 * mx * mx)
    dy = my * radial + 2 * p2 * mx * my + p1 * (r2 + 2 * my * my)
    return g1 * (mx + dx) + u0, g2 * (my + dy) + v0


def board_views():
    """A 4 x 4 board seen in four views by the camera TRUTH, exactly: 64 corners
    spread over the image, enough to tell xi from the focal lengths."""
    board = [(0.05 * (i - 1.5), 0.05 * (j - 1.5), 0.0) for j in range(4) for i in range(4)]
    turns = [(0, 0, 0), (0.5, 0, 0), (-0.4, 0.3, 0.1), (0.1, 0.6, 0.3)]
    places = [(0, 0, 0.3), (0.15, 0, 0.2), (-0.15, 0.1, 0.2), (0.05, -0.18, 0.2)]
    pixels, views, corners = [], [], []
    for v, (w, t) in enumerate(zip(turns, places)):
        R = rotation(w)
        for c, X in enumerate(board):
            P = [sum(R[i][j] * X[j] for j in range(3)) + t[i] for i in range(3)]
            pixels.append(project(TRUTH, P))
            views.append(v + 1)
            corners.append(c + 1)
    return pixels, views, corners, board


def calibrate_call(pixels, views, corners, board, image_size=(640, 480), fixed=(0,) * 9,
                   initial=(float("nan"),) * 9, options=(1, 0), nlhs=7):
    column = lambda values: doubles((len(values), 1), values) if values else doubles((0, 0), [])
    return call(0, nlhs, matrix(pixels) if pixels else doubles((0, 2), []), column(views), column(corners),
                matrix(board), doubles((1, 2), list(image_size)), doubles((1, 9), list(fixed)),
                doubles((1, 9), list(initial)), doubles((1, 2), list(options)))


def camera_calibration_seeds():
    nan = float("nan")
    pixels, views, corners, board = board_views()
    tangential_fixed = (0, 0, 0, 1, 1, 0, 0, 0, 0)
    yield "calibrate", calibrate_call(pixels, views, corners, board) + \
        calibrate_call(pixels, views, corners, board, fixed=tangential_fixed)
    yield "calibrate_verbose_plain", calibrate_call(pixels, views, corners, board, options=(0, 1))
    yield "calibrate_start", calibrate_call(pixels, views, corners, board,
                                            fixed=(1, 0, 0, 1, 1, 0, 0, 1, 1), initial=(0.9,) + (nan,) * 8)
    # Corners not seen (a NaN row), a corner far off the others, a view seen
    # nowhere, two views alone.
    unseen = [list(p) for p in pixels]
    unseen[3] = [nan, 0]
    unseen[20] = [1e6, -1e6]
    yield "calibrate_unseen", calibrate_call(unseen, views, corners, board)
    yield "calibrate_view_unseen", calibrate_call([[nan, nan]] * 16 + pixels[16:], views, corners, board)
    yield "calibrate_two_views", calibrate_call(pixels[:32], views[:32], corners[:32], board)
    # The data leave parameters undetermined, or fit no camera.
    flat = [(x, 0.0, 0.0) for x, _, _ in board]
    yield "calibrate_degenerate", calibrate_call(pixels, views, corners, flat) + \
        calibrate_call([[320, 240]] * 64, views, corners, board) + \
        calibrate_call(pixels[:16], views[:16], corners[:16], board)
    # The tests of the arguments.
    yield "calibrate_refused", calibrate_call([], [], [], board) + \
        calibrate_call(pixels, [0] * 64, corners, board) + \
        calibrate_call(pixels, views, [17] * 64, board) + \
        calibrate_call(pixels, views, corners, [(nan, 0, 0)] * 16) + \
        calibrate_call(pixels, views, corners, board, image_size=(0, 480)) + \
        calibrate_call(pixels, views, corners, board, fixed=(2,) * 9) + \
        calibrate_call(pixels, views, corners, board, fixed=(1,) * 9) + \
        calibrate_call(pixels, views, corners, board, initial=(float("inf"),) * 9) + \
        calibrate_call(pixels, views, corners, board, nlhs=6) + \
        call(0, 7, *[scalar(1)] * 8) + call(1, 7)


def stereo_call(pixels, views, corners, cameras, board, image_sizes=(480, 640, 480, 640),
                fixed=(0,) * 18, initial=(float("nan"),) * 18, options=(1, 0), nlhs=10):
    column = lambda values: doubles((len(values), 1), values) if values else doubles((0, 0), [])
    return call(1, nlhs, matrix(pixels) if pixels else doubles((0, 2), []), column(views),
                column(corners), column(cameras), matrix(board), doubles((1, 4), list(image_sizes)),
                doubles((1, 18), list(fixed)), doubles((1, 18), list(initial)),
                doubles((1, 2), list(options)))


def rig_views():
    """board_views' four views for camera 1, and the same poses seen by a
    second camera 0.1 to the side and turned a little, for camera 2; view 4
    is camera 1's only."""
    pixels, views, corners, board = board_views()
    second = [0.8, -0.05, 0.01, 0, 0, 330, 331, 320, 240]
    R = rotation((0.0, -0.15, 0.0))
    turns = [(0, 0, 0), (0.5, 0, 0), (-0.4, 0.3, 0.1)]
    places = [(0, 0, 0.3), (0.15, 0, 0.2), (-0.15, 0.1, 0.2)]
    for v, (w, t) in enumerate(zip(turns, places)):
        Rv = rotation(w)
        for c, X in enumerate(board):
            P1 = [sum(Rv[i][j] * X[j] for j in range(3)) + t[i] for i in range(3)]
            P2 = [sum(R[i][j] * P1[j] for j in range(3)) + (-0.1, 0, 0)[i] for i in range(3)]
            pixels.append(project(second, P2))
            views.append(v + 1)
            corners.append(c + 1)
    cameras = [1] * 64 + [2] * 48
    return pixels, views, corners, cameras, board


def camera_calibration_stereo_seeds():
    nan = float("nan")
    pixels, views, corners, cameras, board = rig_views()
    yield "stereo", stereo_call(pixels, views, corners, cameras, board) + \
        stereo_call(pixels, views, corners, cameras, board, options=(0, 1),
                    fixed=(0, 0, 0, 1, 1, 0, 0, 0, 0) * 2)
    # One camera's corners only, no common view, a view seen nowhere, and
    # the tests of the arguments.
    yield "stereo_refused", stereo_call(pixels[:64], views[:64], corners[:64], cameras[:64], board) + \
        stereo_call(pixels[:16] + pixels[80:], views[:16] + views[80:], corners[:16] + corners[80:],
                    cameras[:16] + cameras[80:], board) + \
        stereo_call([[nan, nan]] * 16 + pixels[16:], views, corners, cameras, board) + \
        stereo_call(pixels, views, corners, [3] * 112, board) + \
        stereo_call(pixels, views, corners, cameras, board, image_sizes=(480, 640, 0, 640)) + \
        stereo_call(pixels, views, corners, cameras, board, fixed=(0,) * 9 + (1,) * 9) + \
        stereo_call(pixels, views, corners, cameras, board, nlhs=9) + \
        stereo_call([], [], [], [], board) + call(1, 10, *[scalar(1)] * 9)


# camera_kernels' plans and fused rectification (function IDs 3 to 5): a plan
# of a map, the remap through it with its taps as made and as tampered
# with, and the fused view; the tests of their arguments.
K_PLAN, K_REMAP_PLAN, K_RECTIFY = 3, 4, 5


def kernel_plan(mu, mv, image=(4, 3), threads=0):
    return call(K_PLAN, 2, mu, mv, doubles((1, 2), list(image)), scalar(threads))


def kernel_remap_plan(img, mu, mv, index, fractions, image=(4, 3), fill=0, threads=0):
    return call(K_REMAP_PLAN, 1, img, mu, mv, index, fractions, doubles((1, 2), list(image)),
                scalar(fill), scalar(threads))


def kernel_rectify(img, mode, K, rows, cols, params=PARAMS, R=EYE, mirrored=0, fill=0, threads=0):
    return call(K_RECTIFY, 1, img, text(mode), K, doubles((1, 2), [rows, cols]), doubles((3, 3), R),
                doubles((1, 9), params), scalar(mirrored), scalar(fill), scalar(threads))


def camera_kernels_plan_seeds():
    nan, inf = float("nan"), float("inf")
    mu = doubles((3, 3), [0, 1.5, 3, 2.999, -0.5, nan, 2.25, 1e300, -inf])
    mv = doubles((3, 3), [0, 0.5, 2, 1, 3.5, 0, 3, 1, 0])
    taps = integers(INT32, (3, 3), [0, 4, -1, -2, 7, 8, 2147483647, -2147483648, 5])
    fractions = integers(UINT16, (2, 9), [0, 2048, 65535, 1, 1024, 1024, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14])
    yield "plan_made", kernel_plan(mu, mv) + kernel_plan(mu, mv, image=(1, 1), threads=2) + \
        kernel_plan(mu, mv, image=(0, 3)) + kernel_plan(mu, mv, image=(1e5, 1e5)) + \
        kernel_plan(mu, doubles((1, 2), [0, 1])) + kernel_plan(doubles((0, 0), []), doubles((0, 0), []))
    seed = b""
    for cls, channels in ((UINT8, 1), (UINT8, 3), (UINT16, 2), (SINGLE, 3), (DOUBLE, 4)):
        img = image(cls, (4, 3, channels) if channels > 1 else (4, 3))
        seed += kernel_remap_plan(img, mu, mv, taps, fractions, fill=300, threads=channels - 1)
    seed += kernel_remap_plan(image(UINT8, (4, 3, 0)), mu, mv, taps, fractions) + \
        kernel_remap_plan(image(UINT8, (3, 4)), mu, mv, taps, fractions) + \
        kernel_remap_plan(image(UINT8, (4, 3)), mu, mv, integers(INT32, (1, 9), [0] * 9), fractions) + \
        kernel_remap_plan(image(UINT8, (4, 3)), mu, mv, taps, integers(UINT16, (1, 18), [0] * 18))
    yield "remap_plan_taps", seed
    yield "rectify_views", kernel_rectify(image(UINT8, (6, 8, 3)), CYLINDRICAL, knew(4, 5, 7), 5, 7) + \
        kernel_rectify(image(DOUBLE, (6, 8)), PERSPECTIVE, knew(4, 5, 7), 5, 7, mirrored=1, fill=nan, threads=3) + \
        kernel_rectify(image(UINT16, (6, 8, 2)), STEREOGRAPHIC, knew(4, 5, 7), 5, 7, params=[nan] * 9) + \
        kernel_rectify(image(SINGLE, (6, 8)), LONGLAT, knew(4, 5, 7), 0, 7) + \
        kernel_rectify(image(UINT8, (6, 8, 0)), PERSPECTIVE, knew(4, 5, 7), 5, 7) + \
        kernel_rectify(image(UINT8, (6, 8)), PERSPECTIVE, knew(4, 5, 7), 1e9, 1e9)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus")
    for module, seeds in (("dioptre", dioptre_seeds), ("meridian", meridian_seeds), ("sampler", sampler_seeds),
                          ("camera_kernels", lambda: list(camera_kernels_seeds()) + list(camera_kernels_plan_seeds())),
                          ("camera_calibration",
                           lambda: list(camera_calibration_seeds()) + list(camera_calibration_stereo_seeds()))):
        folder = os.path.join(root, module)
        os.makedirs(folder, exist_ok=True)
        for name, data in seeds():
            with open(os.path.join(folder, "seed_" + name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
