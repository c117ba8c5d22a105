#!/usr/bin/python3
"""Writes the DXF fixtures of the exchange-file tests with ezdxf (Debian's python3-ezdxf).

Run from anywhere: python3 tests/io/data/dxf/make_fixtures.py. The files are written beside
this script and committed with it, so the tests read them without ezdxf. All drawings are in
millimetres; what each file must import to is checked in tests/io/dxf_test.cpp.
"""
import os
import sys

import ezdxf

HERE = os.path.dirname(os.path.abspath(__file__))


def save(doc, name, crlf=False):
    path = os.path.join(HERE, name)
    doc.saveas(path)
    if crlf:
        with open(path, "rb") as f:
            data = f.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        with open(path, "wb") as f:
            f.write(data)
    # ezdxf keeps the line ends of the platform (LF here); make that certain for LF files.
    elif b"\r\n" in open(path, "rb").read():
        with open(path, "rb") as f:
            data = f.read().replace(b"\r\n", b"\n")
        with open(path, "wb") as f:
            f.write(data)


def entities(version):
    """One drawing of every entity the reader takes, and some it skips."""
    doc = ezdxf.new(version, setup=True)
    msp = doc.modelspace()
    msp.add_line((0, 0), (100, 0))
    msp.add_arc(center=(10, 20), radius=5, start_angle=0, end_angle=90)
    # An arc across 0 degrees: 350 to 10 sweeps 20 degrees counter-clockwise.
    msp.add_arc(center=(50, 50), radius=10, start_angle=350, end_angle=10)
    # The arc of the extrusion (0, 0, -1): mirrored about x = 0 in the world.
    mirrored = msp.add_arc(center=(10, 20), radius=5, start_angle=0, end_angle=90)
    mirrored.dxf.extrusion = (0, 0, -1)
    closed = msp.add_polyline2d([(0, 0), (40, 0), (40, 30), (0, 30)])
    closed.close(True)
    msp.add_polyline2d([(0, 100), (100, 100)], dxfattribs={"linetype": "DASHED"})
    msp.add_text("AB", dxfattribs={"insert": (0, 0), "height": 10, "rotation": 90})
    if version != "R12":
        # Entities R12 does not have: the lightweight polyline is skipped, MTEXT is read.
        msp.add_lwpolyline([(200, 0), (300, 0), (300, 50)])
        msp.add_mtext("CD", dxfattribs={"insert": (100, 200), "char_height": 4})
    msp.add_circle((500, 500), 20)
    # A block drawn once through an INSERT: its contents are block data, not entities of the
    # drawing, and the INSERT is not among the entities the reader takes.
    block = doc.blocks.new(name="MARK")
    block.add_line((0, 0), (7, 7))
    msp.add_blockref("MARK", (1000, 1000))
    return doc


def main():
    save(entities("R12"), "r12_lf.dxf")
    save(entities("R12"), "r12_crlf.dxf", crlf=True)
    save(entities("R2000"), "r2000_lf.dxf")
    save(entities("R2000"), "r2000_crlf.dxf", crlf=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
