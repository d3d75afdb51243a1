#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets: valid calls of every module
function, in the input layout that tests/fuzz/driver.cpp reads.

    tests/fuzz/make_corpus.py [FOLDER]    (default: tests/fuzz/corpus)

Each seed is a short session: it makes objects, uses them, and deletes some
of them (the driver deletes the rest).
"""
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
    return bytes([7, len(dims)] + list(dims))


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


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus")
    for module, seeds in (("dioptre", dioptre_seeds), ("meridian", meridian_seeds), ("sampler", sampler_seeds)):
        folder = os.path.join(root, module)
        os.makedirs(folder, exist_ok=True)
        for name, data in seeds():
            with open(os.path.join(folder, "seed_" + name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
