"""Tembral's music: every piece as a score.

The three level songs place their last melody note exactly four seconds before the end
of the file, so the level is won just as the music stops: tempo = bars x 4 beats over
(length - 4 s). Each piece returns a Score whose `chart` names the tracks the beat
charts are made from.
"""

from score import (Score, Key, MAJOR, progression, KICK, STICK, SNARE, CLAP, HAT, PEDAL,
                   OPEN, CRASH, RIDE, SHAKER, TAMB, TOM_LO)


def beat_us_for(bars, seconds):
    return int(round(seconds * 1e6 / (bars * 4)))


# ------------------------------------------------------------------------------------
# For My Baby: warm pop ballad in F, piano lead; the last chorus lifts to G.

FMB_INTRO = "5:1 3:1 1':2 | 6:1 3:1 1':2 | 6:1 4:1 1':2 | 7:1 5:1 2':2 |"
FMB_VERSE_A = ("r:1 3:0.5 4:0.5 5:1.5 3:0.5 | 5:1 4:0.5 3:0.5 2:2 | "
               "r:1 1:0.5 2:0.5 3:1.5 1:0.5 | 2:1 1:0.5 6,:0.5 1:2 | ")
FMB_VERSE_1 = FMB_VERSE_A + ("r:1 3:0.5 4:0.5 5:1.5 1':0.5 | 7:1 6:0.5 5:0.5 5:2 | "
                             "r:1 6:0.5 5:0.5 4:1 3:0.5 4:0.5 | 5:3 r:1 |")
FMB_VERSE_2 = FMB_VERSE_A + ("r:1 3:0.5 4:0.5 5:1.5 1':0.5 | 7:1 6:0.5 5:0.5 5:1 3:1 | "
                             "4:1 3:0.5 2:0.5 2:1 1:0.5 2:0.5 | 2:2 5,:1 r:1 |")
FMB_CHORUS_HEAD = ("1':1.5 6:0.5 6:1 5:1 | 5:1.5 4:0.5 4:1 3:1 | ")
FMB_CHORUS_1 = FMB_CHORUS_HEAD + ("3:1 5:1 1':1.5 7:0.5 | 6:3 r:1 | "
                                  "1':1.5 6:0.5 6:1 5:1 | 5:1.5 4:0.5 4:1 2':1 | "
                                  "1':2 7:1 6:1 | 5:3 r:1 |")
FMB_CHORUS_2 = FMB_CHORUS_HEAD + ("3:1 5:1 7:1.5 6:0.5 | 6:1 1':1 3':2 | "
                                  "2':1.5 1':0.5 6:1 1':1 | 7:1.5 6:0.5 5:1 2':1 | "
                                  "1':3 r:1 | r:2 5:0.5 6:0.5 7:1 |")
FMB_BRIDGE = ("6:1 6:0.5 5:0.5 6:1 1':1 | 7:1 5:1 3:2 | 4:1 4:0.5 5:0.5 6:1 1':1 | 5:3 r:1 | "
              "6:1 6:0.5 5:0.5 6:1 3':1 | 2':1 1':0.5 7:0.5 5:2 | 4:1 6:1 2':1 1':1 | "
              "7:2 5:1 7:1 |")

FMB_CH_INTRO = "I vi IV V"
FMB_CH_VERSE = "I iii vi IV I V IV V"
FMB_CH_CHORUS_1 = "IV V I vi IV V I I"
FMB_CH_CHORUS_2 = "IV V iii vi ii V I I"
FMB_CH_BRIDGE = "vi iii IV I vi iii ii V"


def _fmb_tracks(s):
    s.track("piano", 0, 0, volume=112, pan=60, reverb=50)
    s.track("keys", 1, 0, volume=78, pan=74, reverb=50)
    s.track("strings", 2, 49, volume=74, pan=50, reverb=70)
    s.track("bass", 3, 33, volume=100, pan=64, reverb=20)
    s.track("drums", 9, 0, volume=88, pan=64, reverb=30)
    s.chart = {"melody": "piano", "counter": "keys", "bass": "bass"}


def _fmb_section(s, bar, chords_text, melody, key, keys_pat, drums, strings, bass_pat,
                 mel_vel=92):
    ch = progression(chords_text, key, bar)
    nb = len(chords_text.split())
    s.melody("piano", bar, melody, key, vel=mel_vel)
    s.arp("keys", ch, keys_pat, 0.5, 58, center=57)
    if strings:
        s.pad("strings", ch, strings, center=62)
    if bass_pat:
        s.bass("bass", ch, bass_pat, 0.5, 92, low=33)
    if drums == "verse":
        s.drums("drums", bar, nb, {KICK: "x.......x.o.....", STICK: "....x.......x...",
                                   HAT: "o.o.o.o.o.o.o.o."})
    elif drums == "chorus":
        s.drums("drums", bar, nb, {KICK: "x.....o.x.......", SNARE: "....x.......x...",
                                   HAT: "x.o.x.o.x.o.x.o."})
        s.note("drums", s.bar(bar), 2, CRASH, 96)
    elif drums == "bridge":
        s.drums("drums", bar, nb, {KICK: "x...............", RIDE: "o...o...o...o..."})
    return ch


def for_my_baby(cut=False):
    if cut:
        # the tutorial's practice song: intro, first half of the verse and of the chorus
        s = Score("ForMyBabyIntro", beat_us_for(60, 148.0), 52.0)
    else:
        s = Score("ForMyBabyBGM", beat_us_for(60, 148.0), 152.0)
    _fmb_tracks(s)
    F = Key(65)
    G = F.shifted(2)
    _fmb_section(s, 0, FMB_CH_INTRO, FMB_INTRO, F, "01213121", None, None, None, mel_vel=80)
    s.bass("bass", progression("I vi IV V", F, 0)[2:], "R.......", 0.5, 80, low=33)
    if cut:
        _fmb_section(s, 4, "I iii vi IV I V IV V", FMB_VERSE_1, F, "01213121", "verse",
                     None, "R...5.R.")
        s.fill("drums", 11, "snare", 3.0)
        _fmb_section(s, 12, FMB_CH_CHORUS_1, FMB_CHORUS_1, F, "01232123", "chorus", 54,
                     "R..R5.R.", mel_vel=98)
        end, key = 20, F
    else:
        _fmb_section(s, 4, FMB_CH_VERSE, FMB_VERSE_1, F, "01213121", "verse", None,
                     "R...5.R.")
        _fmb_section(s, 12, FMB_CH_VERSE, FMB_VERSE_2, F, "01213121", "verse", 48,
                     "R...5.R.")
        s.fill("drums", 19, "toms")
        _fmb_section(s, 20, FMB_CH_CHORUS_1, FMB_CHORUS_1, F, "01232123", "chorus", 56,
                     "R..R5.R.", mel_vel=98)
        _fmb_section(s, 28, FMB_CH_CHORUS_2, FMB_CHORUS_2, F, "01232123", "chorus", 56,
                     "R..R5.R.", mel_vel=98)
        _fmb_section(s, 36, FMB_CH_BRIDGE, FMB_BRIDGE, F, "0121", "bridge", 62,
                     "R.......", mel_vel=90)
        s.fill("drums", 43, "toms")
        # the last chorus, a whole step up: the bridge's C chord turns into its IV
        _fmb_section(s, 44, FMB_CH_CHORUS_1, FMB_CHORUS_1, G, "01232123", "chorus", 60,
                     "R..R5.R.", mel_vel=100)
        _fmb_section(s, 52, FMB_CH_CHORUS_2, FMB_CHORUS_2, G, "01232123", "chorus", 60,
                     "R..R5.R.", mel_vel=100)
        end, key = 60, G
    # ending: one held tonic chord that rings out to the end of the file
    b = s.bar(end)
    s.note("piano", b, 6, key.degree(1, 1), 100)
    s.note("piano", b, 6, key.degree(1, 0), 80)
    s.pad("strings", progression("I", key, end), 60, center=62)
    s.pad("keys", progression("Iadd9", key, end), 62, center=57)
    s.note("bass", b, 6, key.tonic - 24, 96)
    s.note("drums", b, 2, CRASH, 100)
    s.note("drums", b, 1, KICK, 100)
    return s


# ------------------------------------------------------------------------------------
# April's Dance: bright dance tune in A, four on the floor.

APR_INTRO = "r:4 | r:4 | r:4 | r:4 | 1':1.5 1':1.5 6:1 | 6:1.5 6:1.5 4:1 | 5:1.5 5:1.5 3:1 | 2:4 |"
APR_VERSE_HEAD = ("6,:0.5 1:0.5 3:0.5 1:0.5 6,:1 r:0.5 3:0.5 | 4:0.5 3:0.5 1:0.5 6,:0.5 1:1.5 r:0.5 | "
                  "5,:0.5 1:0.5 3:0.5 5:0.5 3:1 r:0.5 1:0.5 | 2:0.5 3:0.5 2:0.5 7,:0.5 5,:2 | "
                  "6,:0.5 1:0.5 3:0.5 1:0.5 6,:1 r:0.5 3:0.5 | 4:0.5 3:0.5 1:0.5 6,:0.5 1:1.5 r:0.5 | ")
APR_VERSE_1 = APR_VERSE_HEAD + "5,:0.5 1:0.5 3:0.5 5:0.5 6:1 5:0.5 3:0.5 | 2:1.5 3:0.5 5:2 |"
APR_VERSE_2 = APR_VERSE_HEAD + "5,:0.5 1:0.5 3:0.5 5:0.5 6:1 5:0.5 3:0.5 | 2:1 7,:1 2:1 r:1 |"
APR_CHORUS_HEAD = ("5:1 5:0.5 6:0.5 5:1 3:1 | 2:1 2:0.5 3:0.5 5:2 | 6:1 6:0.5 1':0.5 6:1 5:1 | "
                   "4:1.5 3:0.5 4:1 r:1 | 5:1 5:0.5 6:0.5 5:1 1':1 | 7:1 7:0.5 1':0.5 2':2 | ")
APR_CHORUS_1 = APR_CHORUS_HEAD + "1':1 7:0.5 6:0.5 5:1 6:1 | 4:1 5:1 6:2 |"
APR_CHORUS_2 = APR_CHORUS_HEAD + "1':1 2':0.5 3':0.5 2':1 1':1 | 6:2 5:1 r:1 |"
APR_CHORUS_END = APR_CHORUS_HEAD + "1':1 2':0.5 3':0.5 2':1 1':1 | 6:1 7:1 2':1 7:1 |"
APR_BREAK = ("1:2 2:1 3:1 | 2:2 7,:2 | 3:2 5:1 3:1 | 1:4 | 4:1 4:1 5:1 6:1 | 5:1 5:1 6:1 7:1 | "
             "1':1 1':1 2':1 1':1 | 7:2 2':2 |")

APR_CH_VERSE = "vi IV I V vi IV I V"
APR_CH_CHORUS = "I V vi IV I V vi IV"
APR_CH_BREAK = "IV V iii vi IV V IV V"

APR_FLOOR = {KICK: "x...x...x...x...", CLAP: "....x.......x...", HAT: "o.x.o.x.o.x.o.x."}
APR_FULL = {KICK: "X...x...x...x...", CLAP: "....X.......X...", HAT: "xoxoxoxoxoxoxoxo",
            OPEN: "..x...x...x...x."}


def aprils_dance():
    s = Score("April'sDanceBGM", beat_us_for(80, 156.0), 160.0)
    s.track("lead", 0, 81, volume=96, pan=64, reverb=45, chorus=40)
    s.track("arp", 1, 80, volume=62, pan=40, reverb=50, chorus=20)
    s.track("pad", 2, 89, volume=72, pan=88, reverb=70, chorus=50)
    s.track("bass", 3, 38, volume=100, pan=64, reverb=10)
    s.track("drums", 9, 0, volume=100, pan=64, reverb=20)
    s.chart = {"melody": "lead", "counter": "arp", "bass": "bass"}
    A = Key(69)

    def section(bar, chords_text, melody, drums, pad, bass_pat, arp_pat="0120", vel=88):
        ch = progression(chords_text, A, bar)
        nb = len(chords_text.split())
        s.melody("lead", bar, melody, A, vel=vel, gate=0.85)
        s.arp("arp", ch, arp_pat, 0.25, 56, center=64, gate=0.6)
        if pad:
            s.pad("pad", ch, pad, center=62)
        if bass_pat:
            s.bass("bass", ch, bass_pat, 0.5, 96, low=33, gate=0.8)
        if drums:
            s.drums("drums", bar, nb, drums)
        return ch

    section(0, APR_CH_VERSE, APR_INTRO, None, 50, None, arp_pat="0.1.2.1.")
    s.drums("drums", 4, 4, {KICK: "x...x...x...x...", HAT: "..o...o...o...o."})
    s.bass("bass", progression("vi IV I V", A, 4), "R.......", 0.5, 86, low=33)
    s.fill("drums", 7, "snare", 2.0)
    section(8, APR_CH_VERSE, APR_VERSE_1, APR_FLOOR, None, "R8R8R8R8")
    section(16, APR_CH_VERSE, APR_VERSE_2, APR_FLOOR, 44, "R8R8R8R8")
    s.fill("drums", 23, "snare", 3.0)
    for b in (24, 32):
        section(b, APR_CH_CHORUS, APR_CHORUS_1 if b == 24 else APR_CHORUS_2, APR_FULL, 58,
                "R8R85858", arp_pat="01230123", vel=96)
        s.note("drums", s.bar(b), 2, CRASH, 100)
    # breakdown: the floor drops out, then builds back
    section(40, APR_CH_BREAK, APR_BREAK, None, 64, "R.......", arp_pat="0.1.2.3.", vel=84)
    s.drums("drums", 40, 4, {HAT: "..o...o...o...o."})
    s.drums("drums", 44, 3, {KICK: "x...x...x...x...", HAT: "o.o.o.o.o.o.o.o.",
                             SNARE: "........o...o..."})
    s.drums("drums", 47, 1, {KICK: "x...x...x...x...", SNARE: "o.o.x.x.xxxxXXXX"})
    for b in (48, 56):
        section(b, APR_CH_CHORUS, APR_CHORUS_1 if b == 48 else APR_CHORUS_2, APR_FULL, 58,
                "R8R85858", arp_pat="01230123", vel=98)
        s.note("drums", s.bar(b), 2, CRASH, 104)
    section(64, APR_CH_VERSE, APR_VERSE_1, APR_FLOOR, 48, "R8R8R8R8")
    s.fill("drums", 71, "toms", 2.0)
    section(72, "I V vi IV I V vi IV+V", APR_CHORUS_END, APR_FULL, 58, "R8R85858",
            arp_pat="01230123", vel=98)
    s.note("drums", s.bar(72), 2, CRASH, 104)
    b = s.bar(80)
    s.note("lead", b, 5, A.degree(1, 1), 104)
    s.pad("pad", progression("I", A, 80), 66, center=62)
    s.pad("arp", progression("Iadd9", A, 80), 60, center=64)
    s.note("bass", b, 5, 33, 100)
    s.note("drums", b, 2, CRASH, 110)
    s.note("drums", b, 1, KICK, 110)
    return s


# ------------------------------------------------------------------------------------
# Sonata for Strings in G major: allegro; theme in G, second theme in D, development,
# both themes again in G.

SON_INTRO = ("1':1 5:1 3:1 1:1 | 4:1 6:1 1':1 6:1 | "
             "5:0.5 4:0.5 3:0.5 2:0.5 1:0.5 7,:0.5 6,:0.5 5,:0.5 | "
             "5,:0.25 6,:0.25 7,:0.25 1:0.25 2:0.25 3:0.25 4:0.25 #4:0.25 5:2 |")
SON_A_HEAD = ("5,:0.5 1:0.5 3:0.5 5:0.5 1':1 7:0.5 6:0.5 | 5:1 4:0.5 3:0.5 2:1 5,:1 | "
              "3:0.5 4:0.5 5:0.5 6:0.5 7:0.5 1':0.5 2':0.5 3':0.5 | 2':1 7:1 5:2 | ")
SON_A_CAD = ("6:0.5 1':0.5 6:0.5 4:0.5 3:0.5 4:0.5 6:0.5 1':0.5 | 5:0.5 4:0.5 3:0.5 2:0.5 1:1 3:1 | "
             "2:0.25 3:0.25 4:0.25 5:0.25 6:1 7:0.25 1':0.25 2':0.25 3':0.25 2':1 | 1':2 r:2 | ")
SON_A_TURN = ("6:0.5 5:0.5 6:0.5 7:0.5 1':1 6:1 | #4:0.5 6:0.5 2':0.5 6:0.5 #4:1 2:1 | "
              "5:0.25 6:0.25 7:0.25 1':0.25 2':1 2':0.25 1':0.25 7:0.25 6:0.25 5:1 | "
              "6:1 #4:1 2:1 r:1 |")
SON_B_HEAD = ("3':1.5 2':0.5 1':1 5:1 | 7:1.5 1':0.5 2':1 3':1 | 4':1.5 3':0.5 2':1 1':1 | "
              "2':3 r:1 | ")
SON_B_1 = SON_B_HEAD + ("3':1.5 2':0.5 1':1 5:1 | 6:1 1':1 3':1.5 2':0.5 | "
                        "2':0.5 3':0.5 4':0.5 3':0.5 2':1 7:1 | 7:2 r:2 | ")
SON_B_2 = SON_B_HEAD + ("6:1 1':1 3':1 6':1 | 5':1.5 4':0.5 3':1 2':1 | "
                        "2':0.5 3':0.5 2':0.5 1':0.5 7:1 6:0.5 7:0.5 | 1':2 r:2 |")
SON_B_LAST = SON_B_HEAD + ("6:1 1':1 3':1 6':1 | 5':1.5 4':0.5 3':1 2':1 | "
                           "2':0.5 3':0.5 2':0.5 1':0.5 7:1 6:0.5 7:0.5 | 2':1 7:1 5:1 7:1 |")
SON_DEV = ("3:0.5 6:0.5 1':0.5 3':0.5 1':0.5 6:0.5 3:0.5 6:0.5 | "
           "7,:0.5 3:0.5 5:0.5 7:0.5 5:0.5 3:0.5 7,:0.5 3:0.5 | "
           "4:0.5 6:0.5 1':0.5 4':0.5 1':0.5 6:0.5 4:0.5 6:0.5 | "
           "1:0.5 3:0.5 5:0.5 1':0.5 5:0.5 3:0.5 1:0.5 3:0.5 | "
           "2:0.25 4:0.25 6:0.25 2':0.25 6:0.25 4:0.25 2:0.25 4:0.25 6:1 4:1 | "
           "5:0.25 7:0.25 2':0.25 5':0.25 2':0.25 7:0.25 5:0.25 7:0.25 2':2 | "
           "2:0.25 #4:0.25 6:0.25 2':0.25 #4':0.25 2':0.25 6:0.25 #4:0.25 6:1 #4:1 | "
           "5:0.5 6:0.5 7:0.5 1':0.5 2':1 r:1 |")

SON_CH_A = "I V I V IV I ii+V I"
SON_CH_A_TURN = "I V I V vi IIM V IIM7"
SON_CH_B_1 = "I iii IV V I vi ii+V V"
SON_CH_B_2 = "I iii IV V vi IV V I"
SON_CH_B_LAST = "I iii IV V vi IV V V"
SON_CH_DEV = "vi iii IV I ii V IIM V"


def sonata():
    s = Score("05 - Sonata for Strings in G Major", beat_us_for(76, 131.0), 135.0)
    s.track("violin", 0, 40, volume=108, pan=50, reverb=60)
    s.track("viola", 1, 41, volume=74, pan=76, reverb=60)
    s.track("cello", 2, 42, volume=92, pan=84, reverb=55)
    s.track("contrabass", 3, 43, volume=80, pan=70, reverb=55)
    s.track("ensemble", 4, 48, volume=60, pan=64, reverb=70)
    s.track("pizz", 5, 45, volume=86, pan=40, reverb=55)
    s.track("harpsichord", 6, 6, volume=84, pan=30, reverb=40)
    s.track("timpani", 7, 47, volume=92, pan=64, reverb=60)
    s.chart = {"melody": "violin", "counter": "viola", "bass": "cello"}
    G = Key(67)
    D = Key(62)
    low = Key(55)

    def section(bar, chords_text, melody, key, viola="0212", cello="R.5.R.5.", pad=None,
                pizz=None, vel=96, continuo=True):
        ch = progression(chords_text, key, bar)
        # detached bowing, allegro; the harpsichord doubles the tune an octave down and
        # gives the bowed line a crisp edge
        s.melody("violin", bar, melody, key, vel=vel, gate=0.7)
        s.melody("harpsichord", bar, melody, key, vel=vel - 8, gate=0.8, octave=-1)
        if viola:
            s.arp("viola", ch, viola, 0.5, 64, center=60, gate=0.8)
        if cello:
            s.bass("cello", ch, cello, 0.5, 84, low=36, gate=0.85)
            s.bass("contrabass", ch, "R.......", 0.5, 70, low=28, gate=0.95)
        if pad:
            s.pad("ensemble", ch, pad, center=64)
        if pizz:
            s.bass("pizz", ch, pizz, 0.5, 88, low=43, gate=0.5)
        if continuo:
            s.comp("harpsichord", ch, [(0, 0.9, 6), (2, 0.9, 3)], 46, center=55, n=3)
        return ch

    section(0, "I IV V V", SON_INTRO, G, viola=None, cello="R.R.R.R.", pad=70)
    for b, p in ((0, 43), (1, 48), (2, 50), (3, 50)):
        s.note("timpani", s.bar(b), 0.9, p, 100 if b == 0 else 84)
    s.drums("timpani", 3, 1, {38: "........xxxxxxxx"})
    section(4, SON_CH_A, SON_A_HEAD + SON_A_CAD, G)
    section(12, SON_CH_A_TURN, SON_A_HEAD + SON_A_TURN, G)
    section(20, SON_CH_B_1, SON_B_1, D, viola="0.1.2.1.", cello=None, pad=56,
            pizz="R.5.8.5.", vel=90, continuo=False)
    section(28, SON_CH_B_2, SON_B_2, D, viola="0.1.2.1.", cello=None, pad=60,
            pizz="R.5.8.5.", vel=92, continuo=False)
    section(36, SON_CH_DEV, SON_DEV, G, viola="0000", cello="R.R.R.R.", pad=58)
    s.note("timpani", s.bar(43), 0.9, 38, 96)
    s.note("timpani", s.bar(43) + 2, 0.9, 38, 104)
    section(44, SON_CH_A, SON_A_HEAD + SON_A_CAD, G, vel=100)
    section(52, SON_CH_A, SON_A_HEAD + SON_A_CAD, G, viola="0212", pad=54, vel=100)
    section(60, SON_CH_B_1, SON_B_1, G, viola="0.1.2.1.", cello="R...5...", pad=60,
            pizz="R.5.8.5.", vel=96)
    section(68, SON_CH_B_LAST, SON_B_LAST, G, viola="0212", cello="R.5.R.5.", pad=66,
            pizz="R.5.8.5.", vel=100)
    s.drums("timpani", 75, 1, {38: "xxxxxxxxxxxxxxxx"})
    b = s.bar(76)
    s.note("violin", b, 6, G.degree(1, 1), 108)
    s.pad("ensemble", progression("I", G, 76), 80, center=64)
    s.pad("viola", progression("I", G, 76), 70, center=60)
    s.comp("harpsichord", progression("I", G, 76), [(0, 4, 10)], 60, center=60)
    s.note("cello", b, 6, 43, 96)
    s.note("contrabass", b, 6, 31, 90)
    s.note("timpani", b, 2, 43, 110)
    return s


# ------------------------------------------------------------------------------------
# The menu music: calm piano in C, three minutes, played once.

HS_A1 = ("3:2 2:1 1:1 | 2:2 5,:2 | 1:1.5 2:0.5 3:1 5:1 | 5:4 | 6:2 5:1 4:1 | 3:2 1:2 | "
         "2:1 3:1 4:1 6:1 | 5:4 |")
HS_A2 = ("3:2 2:1 1:1 | 2:2 5,:2 | 1:1.5 2:0.5 3:1 5:1 | 5:4 | 6:2 5:1 4:1 | 3:1.5 2:0.5 1:2 | "
         "2:2 7,:1 2:1 | 1:4 |")
HS_B = ("1':2 7:1 6:1 | 5:2 2:2 | 3:1 5:1 7:1 5:1 | 6:4 | 4:2 6:1 4:1 | 2:2 5:2 | 3:2 2:1 1:1 | "
        "1:4 |")


def highscore():
    s = Score("highscore", beat_us_for(52, 52 * 4 * 60 / 72), 180.0)
    s.track("piano", 0, 0, volume=104, pan=60, reverb=70)
    s.track("epiano", 1, 4, volume=70, pan=74, reverb=70, chorus=40)
    s.track("strings", 2, 49, volume=70, pan=50, reverb=80)
    s.track("bass", 3, 32, volume=84, pan=64, reverb=40)
    s.track("shaker", 9, 0, volume=50, pan=70, reverb=40)
    C = Key(72)
    ch_a1 = "I V vi iii IV I ii V"
    ch_a2 = "I V vi iii IV I IV+V I"
    ch_b = "IV V iii vi ii V I I"

    def section(bar, chords_text, melody, octave=0, strings=None, shaker=False, vel=80):
        ch = progression(chords_text, C, bar)
        s.melody("piano", bar, melody, C, vel=vel, octave=octave, gate=0.98)
        s.arp("epiano", ch, "0121", 1.0, 50, center=60, gate=1.0)
        s.bass("bass", ch, "R...", 1.0, 74, low=36)
        if strings:
            s.pad("strings", ch, strings, center=64)
        if shaker:
            s.drums("shaker", bar, len(chords_text.split()), {SHAKER: "o.o.o.o."}, step=0.5)

    s.arp("epiano", progression("I IV I V", C, 0), "0121", 1.0, 50, center=60, gate=1.0)
    s.bass("bass", progression("I IV I V", C, 2), "R...", 1.0, 70, low=36)
    section(4, ch_a1, HS_A1, octave=-1)
    section(12, ch_a2, HS_A2, octave=-1, strings=44)
    section(20, ch_b, HS_B, strings=50, shaker=True)
    section(28, ch_b, HS_B, octave=0, strings=56, shaker=True, vel=86)
    section(36, ch_a1, HS_A1, strings=52, shaker=True)
    section(44, ch_a2, HS_A2, octave=-1, strings=46)
    b = s.bar(52)
    s.note("piano", b, 8, 60, 80)
    s.pad("strings", progression("Iadd9", C, 52), 50, center=64)
    s.pad("epiano", progression("Imaj7", C, 52), 50, center=60)
    s.note("bass", b, 8, 36, 74)
    return s


# ------------------------------------------------------------------------------------
# The high-score table: dreamy music box and pads in E flat.

WD_A1 = "5:1 3:1 2:1 3:1 | 1':3 r:1 | 7:1 6:1 5:1 3:1 | 6:3 r:1 | 5:1 3:1 2:1 3:1 | 5:2 7:2 | 1':1 7:1 6:1 4:1 | 5:4 |"
WD_A2 = "5:1 3:1 2:1 3:1 | 1':3 r:1 | 7:1 6:1 5:1 3:1 | 6:3 r:1 | 5:1 3:1 2:1 3:1 | 5:2 7:2 | 4:1 6:1 1':1 2':1 | 1':4 |"
WD_B = "3':2 2':1 1':1 | 7:2 5:2 | 6:1 1':1 3':1 2':1 | 1':4 | 3':2 2':1 1':1 | 7:2 5:2 | 6:1 5:1 4:1 6:1 | 5:4 |"
WD_END = "4:1 3:1 2:1 6,:1 | 7,:2 2:2 |"


def winner_dream():
    s = Score("WinnerDreamBGM", beat_us_for(38, 38 * 4 * 0.75), 120.0)
    s.track("musicbox", 0, 10, volume=100, pan=64, reverb=90, chorus=30)
    s.track("harp", 1, 46, volume=74, pan=40, reverb=80)
    s.track("pad", 2, 89, volume=78, pan=80, reverb=90, chorus=60)
    s.track("choir", 3, 52, volume=60, pan=64, reverb=100)
    s.track("bass", 4, 35, volume=80, pan=64, reverb=50)
    E = Key(75)
    ch_a1 = "Imaj7 IVmaj7 vi7 IVmaj7 Imaj7 iii7 IVmaj7 V"
    ch_a2 = "Imaj7 IVmaj7 vi7 IVmaj7 Imaj7 iii7 ii7 I"
    ch_b = "vi7 iii7 IVmaj7 Imaj7 vi7 iii7 IVmaj7 Vsus4+V"

    def section(bar, chords_text, melody, choir=None):
        ch = progression(chords_text, E, bar)
        if melody:
            s.melody("musicbox", bar, melody, E, vel=84, gate=1.0)
        s.arp("harp", ch, "01230321", 0.5, 54, center=58)
        s.pad("pad", ch, 50, center=60)
        s.bass("bass", ch, "R.......", 0.5, 66, low=39)
        if choir:
            s.pad("choir", ch, choir, center=67, n=3)

    section(0, "Imaj7 IVmaj7 Imaj7 IVmaj7", None)
    section(4, ch_a1, WD_A1)
    section(12, ch_a2, WD_A2)
    section(20, ch_b, WD_B, choir=50)
    section(28, ch_b, WD_B, choir=58)
    section(36, "IVmaj7 V", WD_END)
    b = s.bar(38)
    s.note("musicbox", b, 8, E.degree(1), 80)
    s.pad("pad", progression("Iadd9", E, 38), 54, center=60)
    s.arp("harp", progression("Iadd9", E, 38), "0123", 0.5, 50, center=58, gate=4.0)
    s.note("bass", b, 8, 39, 66)
    return s


# ------------------------------------------------------------------------------------
# The win fanfare: brass and timpani in C, six seconds.

def win():
    s = Score("WIN", 500000, 6.0)
    s.track("trumpet", 0, 56, volume=108, pan=64, reverb=60)
    s.track("brass", 1, 61, volume=90, pan=50, reverb=60)
    s.track("trombone", 2, 57, volume=90, pan=80, reverb=60)
    s.track("timpani", 3, 47, volume=96, pan=64, reverb=60)
    s.track("drums", 9, 0, volume=90, pan=64, reverb=50)
    C = Key(72)
    s.melody("trumpet", 0, "1:0.5 1:0.5 1:0.5 3:0.5 5:1 3:0.5 5:0.5 | "
                          "6:0.5 6:0.5 6:0.5 1':0.5 2':1 7:0.5 2':0.5 |", C, vel=100, gate=0.8)
    ch = progression("I IV+V", C, 0)
    s.comp("brass", ch, [(0, 0.45, 0), (1, 0.9, 0)], 84, center=64)
    s.bass("trombone", ch, "R.5.", 0.5, 90, low=36)
    s.drums("drums", 0, 2, {SNARE: "o.o.x...o.o.x.x."})
    b = 8
    s.note("trumpet", b, 3.6, 84, 110)
    s.note("trumpet", b, 3.6, 76, 90)
    s.pad("brass", progression("I", C, 2), 96, center=64)
    s.note("trombone", b, 3.6, 48, 100)
    s.note("trombone", b, 3.6, 36, 96)
    for i in range(12):
        s.note("timpani", b + i * 0.125, 0.12, 36, 70 + 3 * i)
    s.note("timpani", b + 1.5, 1.0, 36, 112)
    s.note("drums", b, 2, CRASH, 110)
    return s


# ------------------------------------------------------------------------------------
# Menu tones: a rising pentatonic run, one mallet note per file.

TONE_PITCHES = [72, 74, 76, 79, 81, 84]


def tone(i):
    s = Score("tone%d" % (i + 1), 500000, 0.3)
    s.track("mallet", 0, 12, volume=110, pan=64, reverb=30)
    s.note("mallet", 0, 0.5, TONE_PITCHES[i], 100)
    return s


# ------------------------------------------------------------------------------------
# The timing calibration's click: a dry wood block on every beat at 120 BPM, the bar's first
# beat on the higher block so that the player finds the bar; 64 beats, every attack exactly on
# its beat (k * 0.5 s), the first at 0.

HI_WOOD, LO_WOOD = 76, 77


def calibration_click():
    s = Score("calibration_click", 500000, 32.0)
    s.track("block", 9, 0, volume=120, pan=64, reverb=0)
    for beat in range(64):
        first = beat % 4 == 0
        s.note("block", beat, 0.25, HI_WOOD if first else LO_WOOD, 112 if first else 96)
    return s


def all_pieces():
    """id -> Score; the ids name the work files, the render script maps them to assets."""
    out = {
        "formybaby": for_my_baby(),
        "formybaby_intro": for_my_baby(cut=True),
        "aprilsdance": aprils_dance(),
        "sonata": sonata(),
        "highscore": highscore(),
        "winnerdream": winner_dream(),
        "win": win(),
        "calibration_click": calibration_click(),
    }
    for i in range(6):
        out["tone%d" % (i + 1)] = tone(i)
    return out
