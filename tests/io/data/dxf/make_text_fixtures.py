#!/usr/bin/python3
"""Writes the text fixtures of the DXF tests with ezdxf (Debian's python3-ezdxf).

Run from anywhere: python3 tests/io/data/dxf/make_text_fixtures.py. Each codepage_ file is
an R12 drawing saved in one code page, its header's $DWGCODEPAGE naming it, with one TEXT
of characters of that page (ezdxf writes a string's characters as the page's bytes); what
each must import to is checked in tests/io/dxf_test.cpp against the same text typed in the
program. Two R2007 drawings (UTF-8) hold texts of characters that are not drawn. The files
are written beside this script and committed with it.
"""
import os
import sys

import ezdxf

HERE = os.path.dirname(os.path.abspath(__file__))

# File, Python codec, the header's name when ezdxf would not write it, the text.
TEXTS = [
    # As LibreCAD's R12 save has it: "Café Ø5 90° ±1" with the degree and plus-minus signs
    # as %% codes.
    ("codepage_ansi_1252.dxf", "cp1252", None, "Café Ø5 90%%D %%P1"),
    ("codepage_ansi_1250.dxf", "cp1250", None, "Müller ě"),
    ("codepage_ansi_1251.dxf", "cp1251", None, "Обувь 42"),
    ("codepage_ansi_1253.dxf", "cp1253", None, "αβ 3"),
    ("codepage_ansi_874.dxf", "cp874", None, "รองเท้า 1"),
    # Trail bytes that are ASCII signs: 靴 ends in 'C', 型 in '^'.
    ("codepage_ansi_932.dxf", "cp932", None, "靴の型 A"),
    ("codepage_ansi_949.dxf", "cp949", None, "鞋 신발"),
    ("codepage_ansi_950.dxf", "cp950", None, "鞋樣 B"),
    ("codepage_ansi_936.dxf", "gbk", None, "鞋样 C"),
    ("codepage_dos437.dxf", "cp437", "DOS437", "90° ±1 é"),
]


def main():
    ezdxf.options.write_fixed_meta_data_for_testing = True
    for name, codec, header, text in TEXTS:
        doc = ezdxf.new("R12")
        doc.encoding = codec
        doc.modelspace().add_text(text, dxfattribs={"insert": (0, 0), "height": 5})
        path = os.path.join(HERE, name)
        doc.saveas(path)
        with open(path, "rb") as f:
            data = f.read().replace(b"\r\n", b"\n")
        if header is not None:
            # ezdxf names only the ANSI pages; the header names the one the bytes are in.
            written = b"$DWGCODEPAGE\n  3\nANSI_1252\n"
            assert written in data, name
            data = data.replace(written, b"$DWGCODEPAGE\n  3\n" + header.encode() + b"\n")
        with open(path, "wb") as f:
            f.write(data)
    # Nothing but characters GBK cannot hold; characters GBK holds that the stroke font
    # does not draw (the pinyin e, the prolonged sound mark, the euro sign) beside drawn ones.
    for name, text in [("texts_all_lost_r2007.dxf", "한국"), ("texts_undrawn_r2007.dxf", "Café ー € 5")]:
        doc = ezdxf.new("R2007")
        doc.modelspace().add_text(text, dxfattribs={"insert": (0, 0), "height": 5})
        doc.saveas(os.path.join(HERE, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
