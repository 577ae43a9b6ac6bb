#!/usr/bin/env python3
"""Converts a native build's assets for the browser build.

usage: web_assets.py NATIVE_ASSETS OUT_ASSETS SOURCE_TREE

Pictures become WebP at 1.5 pixels per stage unit, sounds Opus in Ogg, each lesson both WebM (VP9/Opus)
and MP4 (H.264/AAC, streams ready at the file's start) beside its captions and its notes (the pattern's passes), the logo's drum the home-screen icons (plain and maskable), the fonts WOFF2 cut to the
glyphs the app can show (those of the artwork data, the captions and the
app's own texts), and asset_index.txt lists every picture's size in pixels
and every sound's channels and length in frames, read from the originals,
for the core's catalogue. A file is converted again only when its source
is newer. Needs ffmpeg (with libwebp and libopus) and pyftsubset (Debian's
fonttools with python3-brotli).
"""
import os
import shutil
import struct
import subprocess
import sys
import wave


# The pictures' pixels per stage unit in the browser build; the originals
# have four (two for the full-stage grounds).
PIXELS_PER_UNIT = 1.5


def raster_scale(name):
    return 2 if name.startswith("bg_") or name == "panel" else 4


def newer(src, dst):
    return not os.path.exists(dst) or os.path.getmtime(src) > os.path.getmtime(dst)


def run(cmd):
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if r.returncode != 0:
        sys.exit("web_assets: %s failed:\n%s" % (" ".join(cmd), r.stderr.strip()))


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        sys.exit("web_assets: %s is not a PNG image" % path)
    return struct.unpack(">II", head[16:24])


def glyphs(src_tree, native):
    """Every character the app may set in its font."""
    chars = set(chr(c) for c in range(0x20, 0x7F))
    files = [os.path.join(native, "artwork", "screens.json")]
    videos = os.path.join(native, "videos")
    if os.path.isdir(videos):
        files += [os.path.join(videos, f) for f in os.listdir(videos) if f.endswith(".vtt")]
    for part in ("app", "looks", "draw", "game", "pads", "video"):
        folder = os.path.join(src_tree, part)
        files += [os.path.join(folder, f) for f in os.listdir(folder) if f.endswith((".cpp", ".h"))]
    for path in files:
        with open(path, encoding="utf-8") as f:
            chars.update(f.read())
    return "".join(sorted(c for c in chars if c >= " "))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[2])
    native, out, src_tree = sys.argv[1:]
    for folder in ("artwork", "pictures", "sounds", "fonts"):
        os.makedirs(os.path.join(out, folder), exist_ok=True)

    shutil.copy2(os.path.join(native, "artwork", "screens.json"), os.path.join(out, "artwork", "screens.json"))

    index = []
    pictures = sorted(f for f in os.listdir(os.path.join(native, "pictures")) if f.endswith(".png"))
    for name in pictures:
        src = os.path.join(native, "pictures", name)
        w, h = png_size(src)
        index.append("picture %s %d %d" % (name[:-4], w, h))
        dst = os.path.join(out, "pictures", name[:-4] + ".webp")
        if newer(src, dst) or newer(__file__, dst):
            # At PIXELS_PER_UNIT: the page's canvas never shows the stage
            # larger than 1.41 times, so more pixels would only be sent and decoded.
            k = "%g" % (PIXELS_PER_UNIT / raster_scale(name[:-4]))
            run(["ffmpeg", "-v", "error", "-y", "-i", src, "-vf",
                 "scale=max(2\\,trunc(iw*%s/2)*2):max(2\\,trunc(ih*%s/2)*2):flags=lanczos" % (k, k),
                 "-c:v", "libwebp", "-pix_fmt", "yuva420p", "-quality", "85", "-compression_level", "6", dst])

    sounds = sorted(f for f in os.listdir(os.path.join(native, "sounds")) if f.endswith(".wav"))
    for name in sounds:
        src = os.path.join(native, "sounds", name)
        with wave.open(src, "rb") as w:
            index.append("sound %s %d %d" % (name[:-4], w.getnchannels(), w.getnframes()))
        dst = os.path.join(out, "sounds", name[:-4] + ".ogg")
        if newer(src, dst):
            run(["ffmpeg", "-v", "error", "-y", "-i", src, "-c:a", "libopus", "-b:a", "96k", "-vbr", "on",
                 "-application", "audio", "-frame_duration", "10", dst])

    # The lessons, in the two formats browsers play; the page picks one.
    videos = os.path.join(native, "videos")
    if os.path.isdir(videos):
        os.makedirs(os.path.join(out, "videos"), exist_ok=True)
        for name in sorted(os.listdir(videos)):
            src = os.path.join(videos, name)
            base = os.path.join(out, "videos", name[:-4])
            if name.endswith(".vtt"):
                shutil.copy2(src, base + ".vtt")
            elif name.endswith(".notes"):  # the pattern's passes, which playing along judges
                shutil.copy2(src, os.path.join(out, "videos", name))
            elif name.endswith(".mp4"):
                if newer(src, base + ".mp4"):
                    run(["ffmpeg", "-v", "error", "-y", "-i", src, "-c:v", "libx264", "-preset", "veryfast",
                         "-crf", "28", "-profile:v", "main", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "64k",
                         "-movflags", "+faststart", base + ".mp4"])
                if newer(src, base + ".webm"):
                    run(["ffmpeg", "-v", "error", "-y", "-i", src, "-c:v", "libvpx-vp9", "-deadline", "realtime",
                         "-cpu-used", "8", "-row-mt", "1", "-crf", "42", "-b:v", "120k",
                         "-pix_fmt", "yuv420p",
                         "-c:a", "libopus", "-b:a", "48k", base + ".webm"])

    # The home-screen icons: the logo's drum, on the app's dark ground; and
    # the maskable ones, whose drum keeps within the safe zone (the circle of
    # 80 % of the icon's width) that a launcher's mask always leaves.
    os.makedirs(os.path.join(out, "icons"), exist_ok=True)
    logo = os.path.join(native, "pictures", "logo.png")
    lw, lh = png_size(logo)
    edge = lh // 25  # the drum, a square at the logo's left, short of the title's first letter
    drum = lh - 2 * edge
    for size, name, share in [(s, n, k) for s in (192, 512) for n, k in (("icon-%d.png", 7 / 8), ("icon-maskable-%d.png", 0.7))]:
        dst = os.path.join(out, "icons", name % size)
        if newer(logo, dst):
            inner = int(size * share) // 2 * 2
            run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=0x1d2550:s=%dx%d" % (size, size), "-i", logo,
                 "-filter_complex", "[1]crop=%d:%d:%d:%d,scale=%d:%d[d];[0][d]overlay=%d:%d:format=auto"
                 % (drum, drum, edge, edge, inner, inner, (size - inner) // 2, (size - inner) // 2),
                 "-frames:v", "1", dst])

    text = glyphs(src_tree, native)
    text_file = os.path.join(out, "fonts", "glyphs.txt")
    with open(text_file, "w", encoding="utf-8") as f:
        f.write(text)
    for name in sorted(f for f in os.listdir(os.path.join(native, "fonts")) if f.endswith(".ttf")):
        src = os.path.join(native, "fonts", name)
        dst = os.path.join(out, "fonts", name[:-4] + ".woff2")
        if newer(src, dst) or newer(text_file, dst):
            run(["pyftsubset", src, "--text-file=" + text_file, "--flavor=woff2", "--layout-features=*",
                 "--output-file=" + dst])
    os.remove(text_file)

    with open(os.path.join(out, "asset_index.txt"), "w") as f:
        f.write("\n".join(index) + "\n")


if __name__ == "__main__":
    main()
