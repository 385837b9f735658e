#!/usr/bin/env python3
"""Beat charts from the scores' onset lists.

    charts.py SCOREDIR BEATSDIR    reads SCOREDIR/<id>.onsets.tsv, writes the four beats files

A chart line is `lane|time`; records are separated by one line break and the last one
has none. A level's note is due at the song clock `onset + 0.20`: the note appears when
the clock passes time + 2.0, falls 112 units at 140 per second (0.80 s) to y = -42 just
past the perfect line, and the song's sample 0 plays at clock 3.0. The tutorial's
practice song starts at T = 18.7, so its notes are due at `onset + 15.9`; its guided
notes fall at half speed (1.6 s to y = -42) and are due at T_press - 3.6.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pieces import all_pieces  # noqa: E402

LEVEL_LEAD = 0.20
PRACTICE_LEAD = 15.9
SAME_LANE_GAP = 0.20        # a key must be released and pressed again; the game needs 0.15
GUIDED_ARRIVAL = [3.9, 5.9, 7.9, 9.9, 11.9, 13.9]   # middle of each "Press" window
GUIDED_FALL = 2.0 + 1.6     # creation lead + half-speed fall to y = -42


def read_onsets(path):
    out = []
    with open(path) as f:
        for line in f:
            if line.startswith("#"):
                continue
            t, track, pitch, vel, ln = line.split("\t")
            out.append((float(t), track, int(pitch), int(vel), float(ln)))
    return out


class Level:
    def __init__(self, lanes, min_gap_beats, fill_after_beats, fill_step_beats, chords):
        self.lanes = lanes                      # (first lane, last lane)
        self.min_gap = min_gap_beats            # between any two melody notes
        self.fill_after = fill_after_beats      # melody rest before counter notes fill in
        self.fill_step = fill_step_beats
        self.chords = chords                    # two-note chords on downbeats


EASY = Level((1, 3), 1.0, None, None, False)
MEDIUM = Level((2, 5), 0.5, 2.0, 1.0, False)
HARD = Level((1, 6), 0.24, 1.0, 0.5, True)


def on_grid(t, beat, step):
    x = t / (beat * step)
    return abs(x - round(x)) < 1e-3


def pick_melody(notes, beat, level):
    """Melody onsets thinned to the level's spacing, on-beat notes first."""
    gap = level.min_gap * beat - 1e-4
    if level.min_gap >= 1.0:
        # at most one per beat: keep notes on a beat, or the longer of two in a beat
        cands = [n for n in notes if on_grid(n[0], beat, 1.0) or n[4] >= beat * 0.9]
    else:
        cands = notes
    out = []
    for n in cands:
        if not out or n[0] - out[-1][0] >= gap:
            out.append(n)
    return out


def fills(melody_all, counter, beat, bar_len, level, end):
    """Counter-line onsets on the level's grid where the melody rests long enough."""
    if level.fill_after is None:
        return []
    times = [n[0] for n in melody_all] + [end]
    out = []
    prev_end = 0.0
    j = 0
    for n in melody_all + [(end, "", 0, 0, 0.0)]:
        start = n[0]
        if start - prev_end >= level.fill_after * beat:
            lo, hi = prev_end + beat * 0.5, start - beat * 0.5
            while j < len(counter) and counter[j][0] < lo:
                j += 1
            k = j
            last = -1.0
            while k < len(counter) and counter[k][0] <= hi:
                c = counter[k]
                if on_grid(c[0], beat, level.fill_step) and c[0] - last >= level.fill_step * beat - 1e-4:
                    out.append(c)
                    last = c[0]
                k += 1
        prev_end = max(prev_end, n[0] + n[4])
    del times
    return out


def contour_lanes(notes, bar_len, lanes):
    """Lane per note from its pitch within the range the tune covers in the bar before
    and the bar after it, so the keys rise and fall with the melody's local shape."""
    lo_lane, hi_lane = lanes
    span = hi_lane - lo_lane
    out = []
    j0 = 0
    for n in notes:
        while notes[j0][0] < n[0] - bar_len:
            j0 += 1
        ps = []
        j = j0
        while j < len(notes) and notes[j][0] <= n[0] + bar_len:
            ps.append(notes[j][2])
            j += 1
        pmin, pmax = min(ps), max(ps)
        x = 0.5 if pmax == pmin else (n[2] - pmin) / (pmax - pmin)
        out.append(lo_lane + int(round(x * span)))
    return out


class LaneBook:
    """Last due time per lane; moves a note sideways when its lane is still busy."""

    def __init__(self, lanes):
        self.lanes = lanes
        self.last = {l: -1e9 for l in range(lanes[0], lanes[1] + 1)}

    def place(self, t, lane, prefer_up, avoid=()):
        lo, hi = self.lanes
        order = [lane]
        for d in range(1, hi - lo + 1):
            order += [lane + d, lane - d] if prefer_up else [lane - d, lane + d]
        for l in order:
            if lo <= l <= hi and l not in avoid and t - self.last[l] >= SAME_LANE_GAP - 1e-9:
                self.last[l] = t
                return l
        return None


def level_chart(onsets, score, level, lead, min_onset=0.0):
    beat = score.beat_us / 1e6
    bar_len = beat * score.bpb
    roles = score.chart
    melody_all = [o for o in onsets if o[1] == roles["melody"] and o[0] >= min_onset]
    counter = [o for o in onsets if o[1] == roles["counter"] and o[0] >= min_onset]
    bass = {round(o[0], 4): o for o in onsets if o[1] == roles["bass"]}
    end = score.length_s
    mel = pick_melody(melody_all, beat, level)
    fill = fills(melody_all, counter, beat, bar_len, level, end - 4.5)
    fill = [f for f in fill if all(abs(f[0] - m[0]) >= level.min_gap * beat - 1e-4 for m in mel)]
    mel_lanes = contour_lanes(mel, bar_len, level.lanes)
    fill_lanes = contour_lanes(fill, bar_len, level.lanes)
    events = [(n[0], 0, n, l) for n, l in zip(mel, mel_lanes)] + \
             [(n[0], 1, n, l) for n, l in zip(fill, fill_lanes)]
    events.sort(key=lambda e: (e[0], e[1]))
    book = LaneBook(level.lanes)
    out = []
    prev_pitch = None
    for t, kind, n, lane in events:
        up = prev_pitch is None or n[2] >= prev_pitch
        prev_pitch = n[2]
        placed = book.place(t, lane, up)
        if placed is None:
            continue
        out.append((placed, t))
        if level.chords and kind == 0 and on_grid(t, bar_len, 1.0):
            b = bass.get(round(t, 4))
            if b is not None:
                # the bass note as a second key, well away from the melody's
                mid = (level.lanes[0] + level.lanes[1]) / 2
                other = level.lanes[0] if placed > mid else level.lanes[1]
                second = book.place(t, other, other > placed, avoid=(placed,))
                if second is not None and abs(second - placed) >= 2:
                    out.append((second, t))
    return [(lane, t + lead) for lane, t in out]


def fmt(t):
    return "%.6g" % t


def write_chart(path, notes):
    notes = sorted(notes, key=lambda n: (round(n[1], 6), n[0]))
    text = "\n".join("%d|%s" % (lane, fmt(t)) for lane, t in notes)
    with open(path, "w", newline="") as f:
        f.write(text)
    return notes


def main():
    scoredir, beatsdir = sys.argv[1], sys.argv[2]
    os.makedirs(beatsdir, exist_ok=True)
    pieces = all_pieces()

    def onsets(pid):
        return read_onsets(os.path.join(scoredir, pid + ".onsets.tsv"))

    plan = [("formybaby", EASY, "formybaby_beats.txt"),
            ("aprilsdance", MEDIUM, "aprilsdance_beats.txt"),
            ("sonata", HARD, "05 - Sonata for Strings in G Major_beats.txt")]
    for pid, level, name in plan:
        notes = write_chart(os.path.join(beatsdir, name),
                            level_chart(onsets(pid), pieces[pid], level, LEVEL_LEAD))
        last = notes[-1][1] - LEVEL_LEAD
        print("%-46s %4d notes, last onset %.2f s (%.2f s before the end)" %
              (name, len(notes), last, pieces[pid].length_s - last))

    guided = [(lane, arrive - GUIDED_FALL) for lane, arrive in zip(range(1, 7), GUIDED_ARRIVAL)]
    practice = level_chart(onsets("formybaby_intro"), pieces["formybaby_intro"],
                           Level((1, 6), 1.0, None, None, False), PRACTICE_LEAD, min_onset=1.0)
    notes = write_chart(os.path.join(beatsdir, "formybaby_beats_tutorial.txt"), guided + practice)
    print("%-46s %4d notes (6 guided)" % ("formybaby_beats_tutorial.txt", len(notes)))


if __name__ == "__main__":
    main()
