#!/usr/bin/env python3
"""Write every piece as a standard MIDI file and an onset list.

    compose.py OUTDIR        -> OUTDIR/<id>.mid, OUTDIR/<id>.onsets.tsv

An onset list has one line per note: seconds into the piece, track, MIDI pitch,
velocity, seconds held.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pieces import all_pieces  # noqa: E402


def write_onsets(path, score):
    with open(path, "w") as f:
        f.write("# time\ttrack\tpitch\tvelocity\tlength\n")
        for t, name, pitch, vel, ln in score.onsets():
            f.write("%.6f\t%s\t%d\t%d\t%.6f\n" % (t, name, pitch, vel, ln))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "/tmp/music-work/score"
    os.makedirs(out, exist_ok=True)
    for pid, score in all_pieces().items():
        with open(os.path.join(out, pid + ".mid"), "wb") as f:
            f.write(score.midi_bytes())
        write_onsets(os.path.join(out, pid + ".onsets.tsv"), score)
        with open(os.path.join(out, pid + ".length"), "w") as f:
            f.write("%.3f\n" % score.length_s)
        n = sum(len(t.notes) for t in score.tracks.values())
        print("%-16s %3d notes/track avg, %5d notes, %.1f s, %.2f BPM" %
              (pid, n // max(1, len(score.tracks)), n, score.length_s, 60e6 / score.beat_us))


if __name__ == "__main__":
    main()
