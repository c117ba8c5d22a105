#!/usr/bin/python3
"""Reads a DXF file with ezdxf and prints what the export test compares with its page.

Output, one item a line, numbers in millimetres:
  errors N            the number of errors ezdxf's auditor reports
  extmin X Y          the header's $EXTMIN and $EXTMAX
  extmax X Y
  insunits N          the header's $INSUNITS and $MEASUREMENT (-1 when missing)
  measurement N
  POLYLINE X Y X Y... every modelspace POLYLINE with its vertices
  LINE X1 Y1 X2 Y2    every modelspace LINE
  other NAME          any other entity
Exits 3 when ezdxf is not installed, 2 when the file does not read.
"""
import sys

try:
    import ezdxf
except ImportError:
    sys.exit(3)


def main(path):
    try:
        doc = ezdxf.readfile(path)
    except Exception as error:  # a file ezdxf cannot read at all
        print("unreadable", error)
        return 2
    auditor = doc.audit()
    print("errors", len(auditor.errors))
    for name in ("$EXTMIN", "$EXTMAX"):
        x, y = doc.header.get(name, (0, 0, 0))[:2]
        print(name[1:].lower(), repr(float(x)), repr(float(y)))
    for name in ("$INSUNITS", "$MEASUREMENT"):
        print(name[1:].lower(), doc.header.get(name, -1) if name in doc.header else -1)
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind == "POLYLINE":
            values = [repr(float(c)) for v in e.vertices for c in tuple(v.dxf.location)[:2]]
            print("POLYLINE", " ".join(values))
        elif kind == "LINE":
            values = [repr(float(c)) for p in (e.dxf.start, e.dxf.end) for c in tuple(p)[:2]]
            print("LINE", " ".join(values))
        else:
            print("other", kind)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
