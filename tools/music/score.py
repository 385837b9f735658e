"""Scores as code: keys, chords, melodies in scale degrees, accompaniment patterns,
and the standard MIDI file and onset list written from them.

Times inside a score are in beats (quarter notes) and are turned into MIDI ticks at
PPQ ticks per beat; every piece has one fixed tempo, so a tick maps to an exact time.
"""

import re
import struct

PPQ = 480

MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]

# General MIDI drum keys used by the pieces.
KICK, STICK, SNARE, CLAP, HAT, PEDAL, OPEN, TOM_LO, TOM_MID, TOM_HI, CRASH, RIDE, \
    SHAKER, TAMB = 36, 37, 38, 39, 42, 44, 46, 45, 47, 50, 49, 51, 70, 54


class Key:
    def __init__(self, tonic, scale=MAJOR):
        self.tonic = tonic          # MIDI pitch of degree 1 in the melody's home octave
        self.scale = scale

    def degree(self, d, octave=0, accidental=0):
        """Pitch of scale degree d (1-based, may exceed 7 or be below 1)."""
        i = d - 1
        return self.tonic + 12 * (octave + i // 7) + self.scale[i % 7] + accidental

    def shifted(self, semitones):
        return Key(self.tonic + semitones, self.scale)


class Chord:
    def __init__(self, root, tones):
        self.root = root            # pitch class 0..11
        self.tones = tones          # semitones above the root, ascending, root first

    def pcs(self):
        return [(self.root + t) % 12 for t in self.tones]

    def tone(self, n):
        """n-th chord tone counted upwards from the root (0 = root), as semitones above it."""
        k = len(self.tones)
        return self.tones[n % k] + 12 * (n // k)


_ROMAN = {"i": 1, "ii": 2, "iii": 3, "iv": 4, "v": 5, "vi": 6, "vii": 7}
_CHORD_RE = re.compile(r"^(b|#)?(vii|vi|iv|v|iii|ii|i)(M|m|o)?(maj7|7|sus4|sus2|add9|6)?$",
                       re.IGNORECASE)


def chord_from_roman(sym, key):
    m = _CHORD_RE.match(sym)
    if not m:
        raise ValueError("bad chord symbol " + sym)
    acc, num, qual, ext = m.groups()
    # the quality letter is case-sensitive; the numeral's case is only for reading
    d = _ROMAN[num.lower()] - 1
    sc = key.scale
    root = sc[d] + (-1 if acc == "b" else 1 if acc == "#" else 0)
    third = (sc[(d + 2) % 7] + 12 * ((d + 2) // 7)) - sc[d]
    fifth = (sc[(d + 4) % 7] + 12 * ((d + 4) // 7)) - sc[d]
    seventh = (sc[(d + 6) % 7] + 12 * ((d + 6) // 7)) - sc[d]
    if acc:
        qual = qual or "M"
    if qual == "M":
        third, fifth, seventh = 4, 7, 10
    elif qual == "m":
        third, fifth, seventh = 3, 7, 10
    elif qual == "o":
        third, fifth, seventh = 3, 6, 9
    tones = [0, third, fifth]
    if ext == "7":
        tones.append(seventh)
    elif ext == "maj7":
        tones.append(11)
    elif ext == "6":
        tones.append(9)
    elif ext == "sus4":
        tones[1] = 5
    elif ext == "sus2":
        tones[1] = 2
    elif ext == "add9":
        tones.append(14)
    return Chord((key.tonic + root) % 12, tones)


def progression(text, key, bar0, beats_per_bar=4):
    """'I vi IV+V ...': one token per bar, '+' splits a bar evenly.
    Returns [(start beat, length in beats, Chord)]."""
    out = []
    for i, tok in enumerate(text.split()):
        parts = tok.split("+")
        seg = beats_per_bar / len(parts)
        for j, p in enumerate(parts):
            out.append(((bar0 + i) * beats_per_bar + j * seg, seg, chord_from_roman(p, key)))
    return out


def nearest(pc, around):
    """The pitch of pitch class pc nearest to `around` (ties go down)."""
    base = around - ((around - pc) % 12)
    return base if around - base <= base + 12 - around else base + 12


class Track:
    def __init__(self, name, channel, program, volume=100, pan=64, reverb=40, chorus=0):
        self.name = name
        self.channel = channel
        self.program = program
        self.volume = volume
        self.pan = pan
        self.reverb = reverb
        self.chorus = chorus
        self.notes = []             # (start tick, length in ticks, pitch, velocity)


class Score:
    def __init__(self, name, beat_us, length_s, beats_per_bar=4):
        self.name = name
        self.beat_us = beat_us      # microseconds per beat: the one tempo of the piece
        self.length_s = length_s    # final length of the rendered file
        self.bpb = beats_per_bar
        self.tracks = {}
        self._voicing = {}

    # ---- building -----------------------------------------------------------------
    def track(self, name, channel, program, **kw):
        t = Track(name, channel, program, **kw)
        self.tracks[name] = t
        return t

    def bar(self, b):
        return b * self.bpb

    def note(self, track, beat, dur, pitch, vel):
        vel = max(1, min(127, int(round(vel))))
        start = int(round(beat * PPQ))
        length = max(1, int(round(dur * PPQ)))
        self.tracks[track].notes.append((start, length, int(pitch), vel))

    def seconds(self, beat):
        return int(round(beat * PPQ)) * self.beat_us / PPQ / 1e6

    # ---- melody text ----------------------------------------------------------------
    _TOK = re.compile(r"^(r|[#b]?[1-7])([',]*)(?::([0-9.]+))?$")

    def melody(self, track, bar, text, key, vel=90, gate=0.92, octave=0, accent=8):
        """Scale degrees with octave marks and durations: "3:1 2:0.5 1':1.5 r:1 5,:2".
        A duration carries over to the next token; '|' must fall on bar lines."""
        beat = self.bar(bar)
        bar_start = beat
        dur = 1.0
        for tok in text.split():
            if tok == "|":
                if abs((beat - bar_start) - self.bpb) > 1e-6:
                    raise ValueError("%s: bar at beat %g holds %g beats" %
                                     (self.name, bar_start, beat - bar_start))
                bar_start = beat
                continue
            m = self._TOK.match(tok)
            if not m:
                raise ValueError("bad melody token " + tok)
            deg, marks, d = m.groups()
            if d:
                dur = float(d)
            if deg != "r":
                acc = 0
                if deg[0] in "#b":
                    acc = 1 if deg[0] == "#" else -1
                    deg = deg[1:]
                octs = octave + marks.count("'") - marks.count(",")
                pitch = key.degree(int(deg), octs, acc)
                on_beat = abs(beat - round(beat)) < 1e-6
                down = abs((beat / self.bpb) - round(beat / self.bpb)) < 1e-6
                v = vel + (accent if down else accent / 2 if on_beat else 0)
                self.note(track, beat, dur * gate, pitch, v)
            beat += dur
        if abs((beat - bar_start) - self.bpb) > 1e-6 and beat != bar_start:
            raise ValueError("%s: last bar at beat %g holds %g beats" %
                             (self.name, bar_start, beat - bar_start))
        return beat

    # ---- accompaniment ----------------------------------------------------------------
    def voicing(self, chord, center, n, memory):
        """Close voicing of n chord tones near `center`, led smoothly from the last
        voicing kept under `memory`."""
        prev = self._voicing.get(memory)
        best = None
        for inv in range(len(chord.tones)):
            for octave in (-1, 0, 1):
                low = nearest((chord.root + chord.tone(inv)) % 12, center - 5) + 12 * octave
                v = [low + chord.tone(inv + k) - chord.tone(inv) for k in range(n)]
                if prev:
                    cost = sum(abs(a - b) for a, b in zip(v, prev)) + abs(v[0] - (center - 5)) * 0.3
                else:
                    cost = abs(sum(v) / n - center)
                if best is None or cost < best[0]:
                    best = (cost, v)
        self._voicing[memory] = best[1]
        return best[1]

    def pad(self, track, chords, vel, center=62, n=4, gate=1.0):
        for beat, dur, ch in chords:
            for p in self.voicing(ch, center, n, track):
                self.note(track, beat, dur * gate, p, vel)

    def comp(self, track, chords, rhythm, vel, center=62, n=3):
        """Block chords on a rhythm within each chord: [(offset, length, accent)]."""
        for beat, dur, ch in chords:
            v = self.voicing(ch, center, n, track)
            for off, ln, acc in rhythm:
                if off < dur - 1e-9:
                    for p in v:
                        self.note(track, beat + off, min(ln, dur - off), p, vel + acc)

    def arp(self, track, chords, pattern, step, vel, center=60, gate=0.9, n=4):
        """Broken chords: pattern digits index the voicing upwards ('.' = rest),
        repeated through each chord."""
        for beat, dur, ch in chords:
            v = self.voicing(ch, center, 3, track)
            # chord tones stacked upwards from the voicing's lowest note
            inv0 = next(i for i in range(len(ch.tones))
                        if (ch.root + ch.tone(i)) % 12 == v[0] % 12)
            tones = [v[0] + ch.tone(inv0 + k) - ch.tone(inv0) for k in range(8)]
            steps = int(round(dur / step))
            for s in range(steps):
                c = pattern[s % len(pattern)]
                if c == ".":
                    continue
                accent = 6 if abs(((beat + s * step) % 1.0)) < 1e-6 else 0
                self.note(track, beat + s * step, step * gate, tones[int(c)], vel + accent)

    def bass(self, track, chords, pattern, step, vel, low=36, gate=0.9):
        """One character per step: R root, 3 third, 5 fifth, 8 octave, 7 seventh,
        '.' holds the previous note, '_' rests; lower-case letters (r) play softer."""
        for beat, dur, ch in chords:
            root = low + ((ch.root - low) % 12)
            steps = int(round(dur / step))
            s = 0
            while s < steps:
                c = pattern[s % len(pattern)]
                if c in "._":
                    s += 1
                    continue
                ln = 1
                while s + ln < steps and pattern[(s + ln) % len(pattern)] == ".":
                    ln += 1
                off = {"R": 0, "r": 0, "3": ch.tone(1), "5": ch.tone(2), "8": 12,
                       "7": ch.tones[3] if len(ch.tones) > 3 else 10}[c]
                v = vel - (18 if c == "r" else 0)
                self.note(track, beat + s * step, ln * step * gate, root + off, v)
                s += ln

    def drums(self, track, bar0, nbars, pats, step=0.25):
        """pats: {drum key: "X.x.o..."} per bar (or longer, repeating); X loud, x normal,
        o soft."""
        per_bar = int(round(self.bpb / step))
        for key, pat in pats.items():
            for i in range(nbars * per_bar):
                c = pat[i % len(pat)]
                if c == ".":
                    continue
                v = {"X": 112, "x": 92, "o": 62}[c]
                self.note(track, self.bar(bar0) + i * step, step * 0.9, key, v)

    def fill(self, track, bar, kind="toms", start=2.0):
        """A short drum fill over the end of a bar, from beat `start`."""
        b = self.bar(bar)
        seq = {"toms": [TOM_HI, TOM_HI, TOM_MID, TOM_MID, TOM_LO, TOM_LO, SNARE, SNARE],
               "snare": [SNARE] * 8}[kind]
        n = int((self.bpb - start) / 0.25)
        for i in range(n):
            self.note(track, b + start + i * 0.25, 0.2, seq[i * len(seq) // n], 70 + 40 * i // n)

    # ---- output -----------------------------------------------------------------------
    def end_tick(self):
        return int(round(self.length_s * 1e6 / self.beat_us * PPQ)) + PPQ * 4

    def midi_bytes(self):
        def vlq(n):
            out = [n & 0x7F]
            n >>= 7
            while n:
                out.append(0x80 | (n & 0x7F))
                n >>= 7
            return bytes(reversed(out))

        def chunk(events, end):
            data = bytearray()
            last = 0
            for tick, _, msg in sorted(events, key=lambda e: (e[0], e[1])):
                data += vlq(tick - last) + msg
                last = tick
            data += vlq(max(0, end - last)) + b"\xff\x2f\x00"
            return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)

        end = self.end_tick()
        t = self.beat_us
        conductor = [(0, 0, b"\xff\x51\x03" + bytes([(t >> 16) & 255, (t >> 8) & 255, t & 255])),
                     (0, 0, b"\xff\x58\x04" + bytes([self.bpb, 2, 24, 8])),
                     (0, 0, b"\xff\x03" + vlq(len(self.name)) + self.name.encode())]
        chunks = [chunk(conductor, end)]
        for tr in self.tracks.values():
            ch = tr.channel
            ev = [(0, 0, b"\xff\x03" + vlq(len(tr.name)) + tr.name.encode()),
                  (0, 1, bytes([0xB0 | ch, 7, tr.volume])),
                  (0, 1, bytes([0xB0 | ch, 10, tr.pan])),
                  (0, 1, bytes([0xB0 | ch, 91, tr.reverb])),
                  (0, 1, bytes([0xB0 | ch, 93, tr.chorus]))]
            if ch != 9:
                ev.append((0, 2, bytes([0xC0 | ch, tr.program])))
            # note-offs sort before note-ons on the same tick
            for start, length, pitch, vel in tr.notes:
                ev.append((start, 4, bytes([0x90 | ch, pitch, vel])))
                ev.append((start + length, 3, bytes([0x80 | ch, pitch, 0])))
            chunks.append(chunk(ev, end))
        header = b"MThd" + struct.pack(">IHHH", 6, 1, len(chunks), PPQ)
        return header + b"".join(chunks)

    def onsets(self):
        """[(seconds, track, pitch, velocity, seconds held)] sorted by time."""
        out = []
        for tr in self.tracks.values():
            for start, length, pitch, vel in tr.notes:
                out.append((start * self.beat_us / PPQ / 1e6, tr.name, pitch, vel,
                            length * self.beat_us / PPQ / 1e6))
        out.sort(key=lambda o: (o[0], o[1], o[2]))
        return out
