#!/usr/bin/python3
"""Synthesises the online radio's four background loops in assets/audio/radio/.

One loop per mood: energy (sport and finals), focus (markets and technology),
world (world and China news) and calm (everything else).  Each is a quiet,
instrumental piece that repeats without a seam: every note, echo and filter is
laid on a circular timeline, so the last sample runs straight into the first.
The music sits under speech at a few percent volume, so the loops avoid sharp
attacks, keep the midrange thin where a voice lives and never clip.

Everything is computed here from sine tables and seeded random numbers: no
samples, no downloads.  The output is committed; rerun by hand after changing a
piece:

    scripts/generate_radio_music.py                # all four loops
    scripts/generate_radio_music.py calm focus     # only these
    scripts/generate_radio_music.py --out /tmp/x   # somewhere else

Python 3 standard library only (wave, math, array).  Mono, 22050 Hz, 16 bit.
"""

import argparse
import math
import random
import sys
import wave
from array import array
from pathlib import Path

RATE = 22050
TABLE_SIZE = 4096
PEAK = 0.70  # of full scale, after mixing: about -3 dBFS, well clear of clipping

SINE = array("d", (math.sin(2 * math.pi * i / TABLE_SIZE) for i in range(TABLE_SIZE)))


def harmonic_table(amplitudes):
    """One cycle of a tone with the given harmonic amplitudes, normalised to a peak of 1."""
    values = [
        sum(a * math.sin(2 * math.pi * (k + 1) * i / TABLE_SIZE) for k, a in enumerate(amplitudes))
        for i in range(TABLE_SIZE)
    ]
    top = max(abs(v) for v in values) or 1.0
    return array("d", (v / top for v in values))


WARM = harmonic_table([1.0, 0.32, 0.12, 0.05, 0.02])  # pads: round, a little reedy
HOLLOW = harmonic_table([1.0, 0.0, 0.18, 0.0, 0.06])  # odd harmonics only, flute-like
MASK = TABLE_SIZE - 1


def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12)


# Note names to MIDI numbers, octave 4 being middle C's.
NAMES = {"C": 0, "C#": 1, "Db": 1, "D": 2, "D#": 3, "Eb": 3, "E": 4, "F": 5, "F#": 6, "Gb": 6,
         "G": 7, "G#": 8, "Ab": 8, "A": 9, "A#": 10, "Bb": 10, "B": 11}


def note(name):
    """'A3' -> 57."""
    pitch, octave = name[:-1], int(name[-1])
    return 12 * (octave + 1) + NAMES[pitch]


class Loop:
    """A circular mix buffer: whatever runs past the end continues at the start."""

    def __init__(self, bpm, beats):
        self.beat = round(RATE * 60 / bpm)  # samples per beat, whole so bars line up exactly
        self.length = self.beat * beats
        self.buf = array("d", bytes(8 * self.length))

    def at(self, beat):
        return int(round(beat * self.beat)) % self.length

    def add(self, start, samples, gain=1.0):
        buf, n = self.buf, self.length
        pos = start % n
        for s in samples:
            buf[pos] += gain * s
            pos += 1
            if pos == n:
                pos = 0


# --------------------------------------------------------------------------
# envelopes and voices (each returns a list of samples starting at the note's onset)


def swell(count, attack, release):
    """A smooth rise and fall over `count` samples (raised-cosine edges)."""
    env = [1.0] * count
    a = max(1, min(int(attack * RATE), count // 2))
    r = max(1, min(int(release * RATE), count - a))
    for i in range(a):
        env[i] = 0.5 - 0.5 * math.cos(math.pi * i / a)
    for i in range(r):
        env[count - 1 - i] = min(env[count - 1 - i], 0.5 - 0.5 * math.cos(math.pi * i / r))
    return env


def pad(freq, seconds, attack=1.2, release=1.6, detune_cents=7.0, table=WARM, wobble=0.25):
    """Three slightly detuned voices with a slow swell and a faint tremolo."""
    count = int(seconds * RATE)
    env = swell(count, attack, release)
    out = [0.0] * count
    for cents, phase0 in ((-detune_cents, 0.0), (0.0, 0.33), (detune_cents, 0.71)):
        step = freq * 2 ** (cents / 1200) * TABLE_SIZE / RATE
        phase = phase0 * TABLE_SIZE
        for i in range(count):
            out[i] += table[int(phase) & MASK]
            phase += step
    trem = 2 * math.pi * wobble / RATE
    return [out[i] * env[i] * (0.85 + 0.15 * math.sin(trem * i)) / 3 for i in range(count)]


def fm_tone(freq, seconds, ratio, index, index_decay, decay, attack=0.006):
    """Two-operator FM: soft electric piano at ratio 1, bells at non-integer ratios."""
    count = int(seconds * RATE)
    out = [0.0] * count
    cstep = freq * TABLE_SIZE / RATE
    mstep = freq * ratio * TABLE_SIZE / RATE
    a = max(1, int(attack * RATE))
    tail = max(1, int(0.05 * RATE))
    cphase = mphase = 0.0
    for i in range(count):
        t = i / RATE
        mod = index * math.exp(-t / index_decay) * SINE[int(mphase) & MASK]
        sample = SINE[int(cphase + mod * TABLE_SIZE / (2 * math.pi)) & MASK]
        amp = math.exp(-t / decay)
        if i < a:
            amp *= i / a
        if i >= count - tail:
            amp *= (count - i) / tail
        out[i] = sample * amp
        cphase += cstep
        mphase += mstep
    return out


def epiano(freq, seconds=1.4):
    return fm_tone(freq, seconds, ratio=1.0, index=1.3, index_decay=0.35, decay=0.55)


def bell(freq, seconds=3.0):
    return fm_tone(freq, seconds, ratio=3.5, index=1.6, index_decay=0.6, decay=1.1, attack=0.004)


def pluck(freq, seconds=0.6):
    """Short bright pluck for arpeggios."""
    return fm_tone(freq, seconds, ratio=2.0, index=1.1, index_decay=0.08, decay=0.22, attack=0.003)


def string(freq, seconds, rng, brightness=0.5):
    """Karplus-Strong plucked string: a noise burst circulating in a damped delay line."""
    count = int(seconds * RATE)
    period = max(2, int(round(RATE / freq)))
    line = [rng.uniform(-1, 1) for _ in range(period)]
    # Soften the burst so the attack is round, not a click.
    for _ in range(2):
        line = [(line[i - 1] + line[i]) * 0.5 for i in range(period)]
    out = [0.0] * count
    damping = 0.5 * (0.994 + 0.004 * brightness)
    pos = 0
    for i in range(count):
        current = line[pos]
        nxt = line[(pos + 1) % period]
        line[pos] = damping * (current + nxt)
        out[i] = current
        pos = (pos + 1) % period
    fade = max(1, int(0.08 * RATE))
    for i in range(fade):
        out[count - 1 - i] *= i / fade
    attack = int(0.004 * RATE)
    for i in range(attack):
        out[i] *= i / attack
    top = max(abs(v) for v in out) or 1.0
    return [v / top for v in out]


def bass(freq, seconds, decay=0.6):
    count = int(seconds * RATE)
    out = [0.0] * count
    step = freq * TABLE_SIZE / RATE
    a = int(0.012 * RATE)
    tail = int(0.06 * RATE)
    phase = 0.0
    for i in range(count):
        t = i / RATE
        s = SINE[int(phase) & MASK] + 0.22 * SINE[int(2 * phase) & MASK]
        amp = math.exp(-t / decay)
        if i < a:
            amp *= i / a
        if i >= count - tail:
            amp *= (count - i) / tail
        out[i] = math.tanh(1.3 * s) * amp
        phase += step
    return out


def thump(seconds=0.35, start_hz=95.0, end_hz=48.0, decay=0.11):
    """A soft, low kick: a falling sine with no click."""
    count = int(seconds * RATE)
    out = [0.0] * count
    phase = 0.0
    a = int(0.004 * RATE)
    for i in range(count):
        t = i / RATE
        freq = end_hz + (start_hz - end_hz) * math.exp(-t / 0.04)
        amp = math.exp(-t / decay) * (i / a if i < a else 1.0)
        out[i] = SINE[int(phase) & MASK] * amp
        phase += freq * TABLE_SIZE / RATE
    return out


def shaker(rng, seconds=0.09, decay=0.022):
    count = int(seconds * RATE)
    out = [0.0] * count
    prev = 0.0
    for i in range(count):
        n = rng.uniform(-1, 1)
        out[i] = (n - prev) * math.exp(-i / RATE / decay)  # differencing keeps only the hiss
        prev = n
    return out


# --------------------------------------------------------------------------
# whole-loop processing, circular so the seam stays invisible


def echo(loop, taps):
    """Feed-forward echoes [(delay in beats, gain)], wrapping round the loop."""
    src, n = loop.buf, loop.length
    out = array("d", src)
    for beats, gain in taps:
        d = int(round(beats * loop.beat))
        for i in range(n):
            out[i] += gain * src[i - d]  # negative indices wrap, like the loop itself
    loop.buf = out


def lowpass(loop, cutoff_hz):
    """One-pole low-pass run twice round the loop, so its state at the start is the state at the end."""
    k = 1 - math.exp(-2 * math.pi * cutoff_hz / RATE)
    buf, n = loop.buf, loop.length
    out = array("d", bytes(8 * n))
    y = 0.0
    for _ in range(2):
        for i in range(n):
            y += k * (buf[i] - y)
            out[i] = y
    loop.buf = out


def remove_dc(loop):
    mean = sum(loop.buf) / loop.length
    loop.buf = array("d", (v - mean for v in loop.buf))


def write_wav(loop, path):
    remove_dc(loop)
    top = max(abs(v) for v in loop.buf) or 1.0
    scale = PEAK * 32767 / top
    frames = array("h", (int(round(v * scale)) for v in loop.buf))
    if sys.byteorder != "little":
        frames.byteswap()
    path.parent.mkdir(parents=True, exist_ok=True)
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames.tobytes())


# --------------------------------------------------------------------------
# the four pieces


def chord_pads(loop, chords, beats_each, gain, attack=1.0, release=1.4, overlap=0.9):
    """Sustained pads, one chord after another; each rings a little into the next."""
    seconds = beats_each * loop.beat / RATE + overlap
    for index, names in enumerate(chords):
        start = loop.at(index * beats_each)
        for name in names:
            loop.add(start, pad(midi(note(name)), seconds, attack, release), gain / len(names))


def calm():
    """66 BPM, four long chords in F, sparse bells, a breathing low root."""
    loop = Loop(bpm=66, beats=24)
    rng = random.Random("calm")
    chords = [("F3", "A3", "C4", "E4"), ("A2", "E3", "G3", "C4"),
              ("D3", "F3", "A3", "E4"), ("Bb2", "F3", "A3", "D4")]
    roots = ["F2", "A2", "D2", "Bb1"]
    chord_pads(loop, chords, 6, gain=0.55, attack=1.8, release=2.2, overlap=1.6)
    for index, root in enumerate(roots):
        loop.add(loop.at(index * 6), pad(midi(note(root)), 6 * loop.beat / RATE + 1.2,
                                         attack=1.5, release=2.0, table=HOLLOW), 0.22)
    scale = ["F5", "G5", "A5", "C6", "D6", "E5"]
    beat = 0.0
    while beat < 24:
        if rng.random() < 0.7:
            loop.add(loop.at(beat), bell(midi(note(rng.choice(scale))), 3.2), 0.09)
        beat += rng.choice([1.5, 2.0, 3.0])
    echo(loop, [(0.75, 0.28), (1.5, 0.14), (2.25, 0.07)])
    lowpass(loop, 3200)
    return loop


def focus():
    """88 BPM, A minor, a steady electric-piano figure over a pad: thinking music."""
    loop = Loop(bpm=88, beats=32)
    rng = random.Random("focus")
    chords = [("A2", "E3", "G3", "C4"), ("F2", "C3", "E3", "A3"),
              ("C3", "G3", "B3", "E4"), ("G2", "D3", "F#3", "B3")]
    chord_pads(loop, chords, 8, gain=0.45, attack=1.2, release=1.5)
    # The figure: chord tones an octave up, in eighths, the same shape every bar.
    figure = [0, 2, 1, 3, 2, 1, 3, 2]
    for index, names in enumerate(chords):
        tones = [midi(note(n)) * 2 for n in names]
        for bar in range(2):
            for step, which in enumerate(figure):
                beat = index * 8 + bar * 4 + step * 0.5
                accent = 1.0 if step % 2 == 0 else 0.7
                loop.add(loop.at(beat), epiano(tones[which], 1.1), 0.11 * accent)
        root = midi(note(names[0])) / 2
        for beat in (0, 2.5, 4, 6.5):
            loop.add(loop.at(index * 8 + beat), bass(root, 1.2, decay=0.45), 0.28)
    for beat in range(32):
        loop.add(loop.at(beat + 0.5), shaker(rng, 0.07, 0.015), 0.025)
    echo(loop, [(0.75, 0.22), (1.5, 0.1)])
    lowpass(loop, 4200)
    return loop


def world():
    """84 BPM, D dorian: a plucked-string melody over a drone and a soft frame drum."""
    loop = Loop(bpm=84, beats=32)
    rng = random.Random("world")
    chords = [("D3", "A3", "C4", "F4"), ("Bb2", "F3", "A3", "D4"),
              ("C3", "G3", "A3", "E4"), ("A2", "E3", "G3", "C4")]
    chord_pads(loop, chords, 8, gain=0.38, attack=1.5, release=1.8, overlap=1.2)
    loop.add(0, pad(midi(note("D2")), loop.length / RATE * 0.55, attack=3.0, release=3.0, table=HOLLOW), 0.16)
    loop.add(loop.at(16), pad(midi(note("D2")), loop.length / RATE * 0.55, attack=3.0, release=3.0,
                              table=HOLLOW), 0.16)
    # A two-bar phrase in the pentatonic scale, answered by a varied copy.
    scale = ["D4", "F4", "G4", "A4", "C5", "D5", "F5"]
    rhythm = [0, 1, 1.5, 2, 3, 4.5, 5, 6]
    phrase, pos = [], 3
    for _ in rhythm:
        pos = max(0, min(len(scale) - 1, pos + rng.choice([-2, -1, -1, 1, 1, 2])))
        phrase.append(pos)
    for repeat in range(4):
        for beat, degree in zip(rhythm, phrase):
            if repeat % 2 == 1 and beat >= 4:
                degree = max(0, degree - 1)  # the answer bends down
            loop.add(loop.at(repeat * 8 + beat), string(midi(note(scale[degree])), 1.8, rng), 0.16)
    for bar in range(8):
        for beat, level in ((0, 1.0), (1.5, 0.55), (2.5, 0.7), (3.5, 0.45)):
            loop.add(loop.at(bar * 4 + beat), thump(0.3, 150, 85, 0.09), 0.15 * level)
    echo(loop, [(1.0, 0.25), (2.0, 0.12)])
    lowpass(loop, 3800)
    return loop


def energy():
    """112 BPM, D major, a bright sixteenth arpeggio, bass in eighths and a soft kick."""
    loop = Loop(bpm=112, beats=48)
    rng = random.Random("energy")
    progression = ["D", "A", "Bm", "G", "D", "A", "G", "A", "Bm", "G", "D", "A"]
    voicings = {
        "D": ("D3", "A3", "D4", "F#4"), "A": ("A2", "E3", "A3", "C#4"),
        "Bm": ("B2", "F#3", "B3", "D4"), "G": ("G2", "D3", "G3", "B3"),
    }
    chord_pads(loop, [voicings[c] for c in progression], 4, gain=0.3, attack=0.6, release=0.9, overlap=0.5)
    pattern = [0, 1, 2, 3, 2, 1, 3, 2]
    for bar, name in enumerate(progression):
        tones = [midi(note(n)) * 2 for n in voicings[name]]
        for step in range(16):
            tone = tones[pattern[step % 8]] * (2 if step in (6, 14) else 1)
            accent = 1.0 if step % 4 == 0 else 0.75
            loop.add(loop.at(bar * 4 + step * 0.25), pluck(tone, 0.5), 0.07 * accent)
        root = midi(note(voicings[name][0])) / 2
        for eighth in range(8):
            octave = 2 if eighth % 2 else 1
            loop.add(loop.at(bar * 4 + eighth * 0.5), bass(root * octave, 0.42, decay=0.16), 0.22)
        for beat in range(4):
            loop.add(loop.at(bar * 4 + beat), thump(), 0.3)
    for sixteenth in range(48 * 4):
        level = 1.0 if sixteenth % 2 else 0.5
        loop.add(loop.at(sixteenth * 0.25), shaker(rng), 0.03 * level)
    echo(loop, [(0.75, 0.18), (1.5, 0.08)])
    lowpass(loop, 5000)
    return loop


PIECES = {"energy": energy, "focus": focus, "world": world, "calm": calm}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("names", nargs="*", help="loops to make: %s (default: all)" % ", ".join(PIECES))
    parser.add_argument("--out", type=Path, default=Path(__file__).resolve().parent.parent / "assets/audio/radio")
    args = parser.parse_args()
    unknown = [n for n in args.names if n not in PIECES]
    if unknown:
        parser.error("no such loop: " + ", ".join(unknown))
    for name in args.names or PIECES:
        loop = PIECES[name]()
        path = args.out / f"{name}.wav"
        write_wav(loop, path)
        print(f"{path}: {loop.length / RATE:.1f} s, {path.stat().st_size / 1e6:.2f} MB")


if __name__ == "__main__":
    main()
