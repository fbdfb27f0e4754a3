"""Archives made and checked by Python's zipfile, for the package tests.

  zip_tool.py mixed OUT DUMP    an archive of mixed entries; DUMP gets the
                                expected contents (see dump)
  zip_tool.py many OUT N        N small deflated entries (Zip64 above 65,535)
  zip_tool.py test ZIP          testzip(); exit status 0 when every CRC holds
  zip_tool.py dump ZIP DUMP     DUMP/names.txt lists the names in order and
                                DUMP/<i> holds the content of the i-th entry
"""
import os
import sys
import zipfile


def dump(zf, folder):
    os.makedirs(folder, exist_ok=True)
    names = zf.namelist()
    with open(os.path.join(folder, "names.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(names) + "\n")
    for i, name in enumerate(names):
        with open(os.path.join(folder, str(i)), "wb") as f:
            f.write(zf.read(name))


def mixed(out, folder):
    text = "".join("line %d of the deflated part\n" % i for i in range(20000)).encode()
    binary = bytes(range(256)) * 50
    with zipfile.ZipFile(out, "w") as zf:
        zf.writestr(zipfile.ZipInfo("stored.bin"), binary, compress_type=zipfile.ZIP_STORED)
        zf.writestr("ppt/slides/slide1.xml", text, compress_type=zipfile.ZIP_DEFLATED)
        zf.writestr("ppt/media/", b"")
        zf.writestr("ppt/media/\u00fcber \u00f1.txt", "unicode name".encode(), compress_type=zipfile.ZIP_DEFLATED)
        zf.writestr("empty.txt", b"", compress_type=zipfile.ZIP_DEFLATED)
        zf.comment = b"c" * 65535
    with zipfile.ZipFile(out) as zf:
        dump(zf, folder)


def many(out, n):
    with zipfile.ZipFile(out, "w", compression=zipfile.ZIP_DEFLATED) as zf:
        for i in range(n):
            zf.writestr("e/%d.txt" % i, str(i))


def main():
    command = sys.argv[1]
    if command == "mixed":
        mixed(sys.argv[2], sys.argv[3])
    elif command == "many":
        many(sys.argv[2], int(sys.argv[3]))
    elif command == "test":
        with zipfile.ZipFile(sys.argv[2]) as zf:
            bad = zf.testzip()
        if bad is not None:
            print("bad entry:", bad)
            return 1
        print("OK")
    elif command == "dump":
        with zipfile.ZipFile(sys.argv[2]) as zf:
            dump(zf, sys.argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main())
