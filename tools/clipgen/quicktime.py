"""A minimal QuickTime writer: one video track whose samples are PNG images (codec "png "), which
keeps the alpha channel. Writing the few boxes ourselves keeps the files byte-for-byte reproducible and
spares an encoder run per clip."""

import struct

MATRIX = struct.pack(">9I", 0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000)


def box(kind, *parts):
    body = b"".join(parts)
    return struct.pack(">I4s", 8 + len(body), kind) + body


def full(version=0, flags=0):
    return struct.pack(">I", (version << 24) | flags)


def png_size(png):
    if png[:8] != b"\x89PNG\r\n\x1a\n" or png[12:16] != b"IHDR":
        raise ValueError("not a PNG image")
    return struct.unpack(">II", png[16:24])


TIMESCALE = 1000  # units a second of every duration in a clip: milliseconds


def merge_repeats(samples):
    """`samples` with each run of byte-identical frames shown as one frame for the run's whole
    time: a held pose is one picture, however long it holds."""
    merged = []
    for png, duration in samples:
        if merged and merged[-1][0] == png:
            merged[-1][1] += duration
        else:
            merged.append([png, duration])
    return [tuple(m) for m in merged]


def time_runs(durations):
    """The time-to-sample table: (count, duration) for each run of equal durations."""
    runs = []
    for d in durations:
        if runs and runs[-1][1] == d:
            runs[-1][0] += 1
        else:
            runs.append([1, d])
    return runs


def movie(samples):
    """The bytes of a QuickTime file showing the PNG images of `samples`, a list of (png, duration
    in milliseconds), in turn."""
    if not samples:
        raise ValueError("a clip needs at least one frame")
    if any(not isinstance(d, int) or d <= 0 for _, d in samples):
        raise ValueError("every frame needs a whole, positive number of milliseconds")
    samples = merge_repeats(samples)
    frames = [png for png, _ in samples]
    width, height = png_size(frames[0])
    if any(png_size(f) != (width, height) for f in frames):
        raise ValueError("frames differ in size")
    count = len(frames)
    duration = sum(d for _, d in samples)
    runs = time_runs([d for _, d in samples])

    def moov(data_offset):
        mvhd = box(b"mvhd", full(), struct.pack(">IIII", 0, 0, TIMESCALE, duration),
                   struct.pack(">IH", 0x10000, 0x100), b"\0" * 10, MATRIX, b"\0" * 24, struct.pack(">I", 2))
        tkhd = box(b"tkhd", full(0, 3), struct.pack(">IIIII", 0, 0, 1, 0, duration), b"\0" * 8,
                   struct.pack(">HHHH", 0, 0, 0, 0), MATRIX, struct.pack(">II", width << 16, height << 16))
        mdhd = box(b"mdhd", full(), struct.pack(">IIIIHH", 0, 0, TIMESCALE, duration, 0, 0))
        hdlr = box(b"hdlr", full(), b"mhlr", b"vide", b"\0" * 12, b"\0")
        vmhd = box(b"vmhd", full(0, 1), struct.pack(">HHHH", 0x40, 0x8000, 0x8000, 0x8000))
        dhlr = box(b"hdlr", full(), b"dhlr", b"url ", b"\0" * 12, b"\0")
        dinf = box(b"dinf", box(b"dref", full(), struct.pack(">I", 1), box(b"url ", full(0, 1))))
        name = b"PNG"
        entry = box(b"png ", b"\0" * 6, struct.pack(">H", 1),  # data reference index
                    struct.pack(">HHIII", 0, 0, 0, 0, 512),  # version, revision, vendor, qualities
                    struct.pack(">HHIIIH", width, height, 0x480000, 0x480000, 0, 1),
                    bytes([len(name)]) + name + b"\0" * (31 - len(name)),
                    struct.pack(">hh", 32, -1))  # depth with alpha, no colour table
        stbl = box(b"stbl",
                   box(b"stsd", full(), struct.pack(">I", 1), entry),
                   box(b"stts", full(), struct.pack(">I", len(runs)), *(struct.pack(">II", n, d) for n, d in runs)),
                   box(b"stsc", full(), struct.pack(">IIII", 1, 1, count, 1)),
                   box(b"stsz", full(), struct.pack(">II", 0, count), b"".join(struct.pack(">I", len(f)) for f in frames)),
                   box(b"stco", full(), struct.pack(">II", 1, data_offset)))
        minf = box(b"minf", vmhd, dhlr, dinf, stbl)
        trak = box(b"trak", tkhd, box(b"mdia", mdhd, hdlr, minf))
        return box(b"moov", mvhd, trak)

    ftyp = box(b"ftyp", b"qt  ", struct.pack(">I", 0x200), b"qt  ")
    # The index comes first, so that a player knows the clip before its frames arrive.
    head = len(ftyp) + len(moov(0)) + 8
    mdat = box(b"mdat", *frames)
    return ftyp + moov(head) + mdat
