#!/usr/bin/env python3
"""Writes the game's synthesised sounds: one-shot effects to content/sounds/*.wav and one
background-music loop per visual theme to content/sounds/music/*.wav.

Every clip is made from sines, recurrences and seeded noise, so the output is the same bytes
on every run: the files are committed, and `--check` proves they still match this script.

    tools/make_sounds.py            # (re)write content/sounds/*.wav and music/*.wav
    tools/make_sounds.py --check    # exit 1 if a committed file differs from what would be written

Format: 16-bit mono PCM at 22.05 kHz (the mixer resamples; nothing here needs more than
10 kHz, and the files stay small).

- One-shots fit the lifetime of the object that plays them: a hit, the throw and the blast
  live 1 s, the win 2 s; a longer clip would be cut off mid-sound.
- Music loops are whole bars at their tempo and seamless: every note that rings past the end
  of the loop wraps round to its start, drones complete whole cycles, and whole-loop filters run
  twice round the circle, so the last sample flows into the first. They are mastered well
  below the effects, which must stay on top.
"""

import argparse
import io
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
PEAK = 0.8  # normalised peak of a one-shot, about -2 dBFS: headroom for several overlapping hits
MUSIC_PEAK = 0.5  # about -6 dBFS before the music source's own volume: a bed under the effects
FADE_OUT = 0.008  # seconds of linear fade at the end, so no one-shot stops on a click
TAU = 2.0 * math.pi


def samples(seconds):
    return int(round(seconds * RATE))


def note_hz(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


# ---- Signal helpers ----------------------------------------------------------------------


def lowpass(signal, cutoff_hz):
    """One-pole low-pass; `cutoff_hz` is a number or a function of the sample index."""
    out, y = [], 0.0
    if not callable(cutoff_hz):
        a = 1.0 - math.exp(-TAU * cutoff_hz / RATE)
        for x in signal:
            y += a * (x - y)
            out.append(y)
        return out
    for i, x in enumerate(signal):
        a = 1.0 - math.exp(-TAU * cutoff_hz(i) / RATE)
        y += a * (x - y)
        out.append(y)
    return out


def highpass(signal, cutoff_hz):
    return [x - y for x, y in zip(signal, lowpass(signal, cutoff_hz))]


def bandpass(signal, low_hz, high_hz):
    """Difference of two low-passes: keeps roughly low_hz..high_hz."""
    hi = lowpass(signal, high_hz)
    lo = lowpass(signal, low_hz)
    return [h - l for h, l in zip(hi, lo)]


def svf(signal, cutoff_hz, q=0.707, mode="band"):
    """A two-pole state-variable filter (trapezoidal, so it stays stable however high the
    cutoff); `mode` is "low", "band" (unity gain at the centre) or "high"; `cutoff_hz` is a
    number or a function of the sample index."""
    k = 1.0 / q
    ic1 = ic2 = 0.0
    out = []
    coefficients = None
    for i, x in enumerate(signal):
        if coefficients is None or callable(cutoff_hz):
            fc = cutoff_hz(i) if callable(cutoff_hz) else cutoff_hz
            g = math.tan(math.pi * min(fc, RATE * 0.45) / RATE)
            a1 = 1.0 / (1.0 + g * (g + k))
            coefficients = (a1, g * a1, g * g * a1)
        a1, a2, a3 = coefficients
        v3 = x - ic2
        v1 = a1 * ic1 + a2 * v3
        v2 = ic2 + a2 * ic1 + a3 * v3
        ic1 = 2.0 * v1 - ic1
        ic2 = 2.0 * v2 - ic2
        out.append(k * v1 if mode == "band" else v2 if mode == "low" else x - k * v1 - v2)
    return out


def circular_lowpass(signal, cutoff_hz):
    """A one-pole low-pass of a loop: the first pass warms the filter on the whole loop, the
    second is kept, so the filter state at the seam is what the loop's end leaves it."""
    a = 1.0 - math.exp(-TAU * cutoff_hz / RATE)
    y = 0.0
    for x in signal:
        y += a * (x - y)
    out = []
    for x in signal:
        y += a * (x - y)
        out.append(y)
    return out


def noise(rng, n):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def sweep_sine(n, f_start, f_end, curve=1.0):
    """A sine whose frequency glides from f_start to f_end (exponential when curve > 0)."""
    out, phase = [], 0.0
    ratio = f_end / f_start
    for i in range(n):
        t = i / max(n - 1, 1)
        phase += TAU * f_start * ratio ** (t ** curve) / RATE
        out.append(math.sin(phase))
    return out


def decay(n, seconds):
    """exp(-t / seconds), by recurrence."""
    k = math.exp(-1.0 / (seconds * RATE))
    out, g = [], 1.0
    for _ in range(n):
        out.append(g)
        g *= k
    return out


def ramp_in(n, seconds):
    m = max(samples(seconds), 1)
    return [min(1.0, i / m) for i in range(n)]


def mix(*tracks):
    n = max(len(t) for t in tracks)
    out = [0.0] * n
    for t in tracks:
        out[:len(t)] = [a + b for a, b in zip(out, t)]
    return out


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def scale(a, k):
    return [x * k for x in a]


def place(track, clip, at_seconds, gain=1.0):
    """Adds `clip` into `track` starting at `at_seconds`, growing the track as needed."""
    start = samples(at_seconds)
    need = start + len(clip)
    if len(track) < need:
        track.extend([0.0] * (need - len(track)))
    track[start:need] = [a + gain * b for a, b in zip(track[start:need], clip)]


def finish(signal, seconds, fade_seconds=FADE_OUT):
    """Cuts or pads to `seconds`, fades the tail, and normalises to PEAK."""
    n = samples(seconds)
    signal = (signal + [0.0] * n)[:n]
    fade = samples(fade_seconds)
    for i in range(fade):
        signal[n - 1 - i] *= i / fade
    peak = max(abs(x) for x in signal) or 1.0
    return [x * PEAK / peak for x in signal]


# ---- Tones -------------------------------------------------------------------------------
# A partial is (frequency ratio, amplitude, decay in seconds or None for no decay). Sines come
# from the two-term recurrence y[n] = 2cos(w) y[n-1] - y[n-2]: exact IEEE arithmetic and no
# libm calls, so the bytes do not depend on the platform's sin().

PLUCK = ((1, 1.0, 0.55), (2, 0.5, 0.28), (3, 0.28, 0.16), (4, 0.14, 0.1), (5, 0.07, 0.07))
OUD = ((1, 1.0, 0.4), (2, 0.7, 0.22), (3, 0.45, 0.12), (4, 0.3, 0.08), (6, 0.12, 0.05))
HARP = ((1, 1.0, 1.1), (2, 0.35, 0.6), (3, 0.16, 0.35), (4, 0.08, 0.2))
MARIMBA = ((1, 1.0, 0.32), (3.93, 0.3, 0.05), (9.7, 0.06, 0.02))
MUSIC_BOX = ((1, 1.0, 1.3), (2.76, 0.32, 0.45), (5.4, 0.14, 0.18), (8.9, 0.05, 0.08))
FLUTE = ((1, 1.0, 3.0), (2, 0.12, 2.0), (3, 0.05, 1.0))
REED = tuple((k, 1.0 / k ** 0.9, 2.5) for k in range(1, 8))
BRASS = tuple((k, 1.0 / k, 3.0) for k in range(1, 9))
PAD = ((1, 1.0, 5.0), (2, 0.25, 3.0), (3, 0.08, 2.0))
BASS = ((1, 1.0, 0.5), (2, 0.35, 0.25), (3, 0.12, 0.15))
PULSE = ((1, 1.0, 0.16), (3, 0.33, 0.12), (5, 0.2, 0.09), (7, 0.14, 0.07), (9, 0.1, 0.05))


def partials_note(freq, seconds, partials, attack=0.004, release=0.04, detune=0.0):
    """A note of `seconds` that starts and ends at silence (attack and release ramps), so that
    it never clicks wherever it is placed. `detune` adds a second voice that much sharper."""
    n = samples(seconds)
    out = [0.0] * n
    voices = ((freq, 1.0),) if detune == 0.0 else ((freq, 0.6), (freq * (1.0 + detune), 0.6))
    for f0, voice_gain in voices:
        for ratio, amp, decay_s in partials:
            f = f0 * ratio
            if f >= RATE * 0.45:
                continue  # above what the format can hold: it would fold back as noise
            w = TAU * f / RATE
            c = 2.0 * math.cos(w)
            y1, y2 = 0.0, -math.sin(w)  # y[-1] = sin(0) = 0, y[-2] = sin(-w)
            g = amp * voice_gain
            k = math.exp(-1.0 / (decay_s * RATE)) if decay_s else 1.0
            for i in range(n):
                y0 = c * y1 - y2
                y2 = y1
                y1 = y0
                out[i] += g * y2
                g *= k
    a, r = max(samples(attack), 1), max(samples(release), 1)
    for i in range(min(a, n)):
        out[i] *= i / a
    for i in range(min(r, n)):
        out[n - 1 - i] *= i / r
    return out


_NOTES = {}


def note(midi, seconds, partials, attack=0.004, release=0.04, detune=0.0):
    """partials_note at a MIDI pitch, rendered once and reused (melodies repeat their notes)."""
    key = (midi, seconds, partials, attack, release, detune)
    if key not in _NOTES:
        _NOTES[key] = partials_note(note_hz(midi), seconds, partials, attack, release, detune)
    return _NOTES[key]


# ---- Percussion (rendered a few times per loop with the loop's own noise) ------------------


def kick(rng, f_start=120.0, f_end=45.0, seconds=0.32):
    n = samples(seconds)
    body = mul(sweep_sine(n, f_start, f_end, curve=0.4), decay(n, 0.11))
    tick_n = samples(0.006)
    tick = mul(lowpass(noise(rng, tick_n), 3000.0), decay(tick_n, 0.0015))
    return fade_tail(mix(body, scale(tick, 0.5)))


def drum(rng, f_start, f_end, seconds, body_decay, skin=0.3, skin_hz=1200.0):
    """A hand drum or tom: a falling sine with a burst of skin noise."""
    n = samples(seconds)
    body = mul(sweep_sine(n, f_start, f_end, curve=0.5), decay(n, body_decay))
    skin_n = samples(0.04)
    hit = mul(lowpass(noise(rng, skin_n), skin_hz), decay(skin_n, 0.01))
    return fade_tail(mix(body, scale(hit, skin)))


def slap(rng, seconds=0.09, low=1500.0, high=5000.0, ring_hz=420.0):
    """A high drum stroke (the tek of a frame drum, a rim): bright noise and a short ring."""
    n = samples(seconds)
    crack = mul(bandpass(noise(rng, n), low, high), decay(n, 0.014))
    ring = partials_note(ring_hz, seconds, ((1, 1.0, 0.03),), 0.001, 0.01)
    return fade_tail(mix(scale(crack, 2.5), scale(ring, 0.3)))


def hat(rng, seconds=0.05, decay_s=0.012, low=5000.0):
    n = samples(seconds)
    return fade_tail(mul(highpass(noise(rng, n), low), decay(n, decay_s)))


def shaker(rng, seconds=0.07):
    n = samples(seconds)
    env = [math.sin(math.pi * i / n) ** 2 for i in range(n)]
    return mul(bandpass(noise(rng, n), 3500.0, 9000.0), env)


def jingle(rng, seconds=0.18, count=5, low=3800.0, high=7500.0):
    """Small bells or the jingles of a tambourine: a few high inharmonic rings and a hiss."""
    n = samples(seconds)
    out = scale(mul(highpass(noise(rng, n), 6000.0), decay(n, 0.02)), 0.6)
    for _ in range(count):
        f = rng.uniform(low, high)
        ring = partials_note(f, seconds * rng.uniform(0.6, 1.0), ((1, 1.0, 0.05),), 0.001, 0.01)
        out = mix(out, scale(ring, rng.uniform(0.15, 0.3)))
    return fade_tail(out)


def clank(rng, freq=880.0, seconds=0.35):
    """Metal struck on metal: inharmonic partials that die at different rates, and a tick."""
    ring = partials_note(freq, seconds,
                         ((1, 1.0, 0.16), (2.41, 0.7, 0.1), (3.93, 0.45, 0.06), (5.31, 0.3, 0.04)),
                         0.001, 0.03)
    tick_n = samples(0.01)
    tick = mul(highpass(noise(rng, tick_n), 2500.0), decay(tick_n, 0.002))
    return fade_tail(mix(ring, scale(tick, 1.2)))


def cymbal(rng, seconds=0.9, freq=2400.0):
    """Finger cymbals: two close bright partials that beat slowly, with a breath of noise."""
    ring = partials_note(freq, seconds, ((1, 1.0, 0.5), (1.006, 0.8, 0.45), (2.71, 0.3, 0.2)),
                         0.001, 0.1)
    n = samples(seconds)
    air = mul(highpass(noise(rng, n), 5000.0), decay(n, 0.06))
    return fade_tail(mix(ring, scale(air, 0.4)))


def fade_tail(clip, seconds=0.01):
    """Ends a percussion hit at silence, so that wherever it lands it leaves no step."""
    r = max(samples(seconds), 1)
    n = len(clip)
    for i in range(min(r, n)):
        clip[n - 1 - i] *= i / r
    return clip


# ---- Music loops -------------------------------------------------------------------------


class Loop:
    """A loop of whole bars at a tempo. Notes are placed on (bar, beat); a note ringing past the
    end wraps round to the start, so the loop has no seam."""

    def __init__(self, bpm, beats_per_bar, bars):
        self.beat = 60.0 / bpm
        self.beats_per_bar = beats_per_bar
        self.seconds = bars * beats_per_bar * self.beat
        self.n = samples(self.seconds)
        self.track = [0.0] * self.n

    def at(self, bar, beat=0.0):
        return (bar * self.beats_per_bar + beat) * self.beat

    def beats(self, count):
        return count * self.beat

    def add(self, clip, seconds, gain=1.0):
        n, track = self.n, self.track
        i = samples(seconds) % n
        pos = 0
        while pos < len(clip):
            take = min(len(clip) - pos, n - i)
            track[i:i + take] = [a + gain * b for a, b in zip(track[i:i + take],
                                                                clip[pos:pos + take])]
            pos += take
            i = 0

    def drone(self, midi, partials, gain, swells=0, depth=0.0):
        """A held tone for the whole loop: each partial is tuned to a whole number of cycles
        per loop (a shift of a few cents at most) and `swells` whole swells of `depth` shape it,
        so it joins itself at the seam."""
        n = self.n
        out = [0.0] * n
        for ratio, amp, _ in partials:
            cycles = max(1, round(note_hz(midi) * ratio * self.seconds))
            w = TAU * cycles / n
            c = 2.0 * math.cos(w)
            y1, y2 = 0.0, -math.sin(w)
            for i in range(n):
                y0 = c * y1 - y2
                y2 = y1
                y1 = y0
                out[i] += amp * y2
        if swells:
            w = TAU * swells / n
            out = [x * (1.0 - depth * 0.5 * (1.0 + math.cos(w * i))) for i, x in enumerate(out)]
        self.add(out, 0.0, gain)

    def wash(self, rng, cutoff_hz, gain, swells, depth=0.8):
        """Filtered noise for the whole loop (sea, wind, the roar of a lava lake), filtered
        round the circle and shaped by whole swells."""
        body = circular_lowpass(circular_lowpass(noise(rng, self.n), cutoff_hz), cutoff_hz)
        w = TAU * swells / self.n
        shaped = [x * (1.0 - depth * 0.5 * (1.0 + math.cos(w * i))) for i, x in enumerate(body)]
        self.add(shaped, 0.0, gain)

    def echo(self, delay_beats, feedback, taps=3):
        """Copies of the whole loop, later and softer, wrapped round: a room without a seam."""
        dry = list(self.track)
        shift = samples(self.beats(delay_beats))
        for k in range(1, taps + 1):
            self.add(dry, k * shift / RATE, feedback ** k)

    def master(self):
        peak = max(abs(x) for x in self.track) or 1.0
        return [x * MUSIC_PEAK / peak for x in self.track]


def chord_tones(root, quality):
    steps = {"maj": (0, 4, 7), "min": (0, 3, 7), "dom7": (0, 4, 7, 10), "maj7": (0, 4, 7, 11),
             "min7": (0, 3, 7, 10), "sus": (0, 5, 7)}[quality]
    return [root + s for s in steps]


def arpeggio(loop, bar, tones, pattern, step_beats, length, partials, gain, attack=0.003):
    """Plays `pattern` (indices into `tones`, +12 per octave above) from the start of `bar`."""
    for k, index in enumerate(pattern):
        if index is None:
            continue
        octave, which = divmod(index, len(tones))
        midi = tones[which] + 12 * octave
        loop.add(note(midi, length, partials, attack=attack), loop.at(bar, k * step_beats), gain)


def melody(loop, notes, partials, gain, attack=0.02, release=0.08, detune=0.0, legato=1.0):
    """notes: (bar, beat, midi, length in beats)."""
    for bar, beat, midi, beats in notes:
        seconds = round(loop.beats(beats) * legato, 4)
        loop.add(note(midi, seconds, partials, attack, release, detune), loop.at(bar, beat), gain)


def music_courtyard(rng):
    """The courtyard: a sunny G major at 100 bpm, a lute picking eighths under a recorder tune,
    a plucked bass and a tambourine on the off-beats."""
    loop = Loop(100, 4, 4)
    chords = [(55, "maj"), (52, "min"), (48, "maj"), (50, "maj")]  # G Em C D
    for bar, (root, quality) in enumerate(chords):
        tones = chord_tones(root + 12, quality)
        arpeggio(loop, bar, tones, [0, 1, 2, 3, 4, 3, 2, 1], 0.5, 0.7, PLUCK, 0.32)
        for beat in (0, 2):
            loop.add(note(root - 12, 0.8, BASS), loop.at(bar, beat), 0.55)
    tune = [(0, 0, 71, 1), (0, 1, 74, 1), (0, 2, 79, 1.5), (0, 3.5, 78, 0.5),
            (1, 0, 76, 1.5), (1, 1.5, 74, 0.5), (1, 2, 71, 2),
            (2, 0, 72, 1), (2, 1, 76, 1), (2, 2, 79, 1), (2, 3, 76, 1),
            (3, 0, 74, 1.5), (3, 1.5, 72, 0.5), (3, 2, 69, 1), (3, 3, 66, 1)]
    melody(loop, tune, FLUTE, 0.3, attack=0.04, release=0.1, detune=0.003, legato=0.95)
    tambourine = [jingle(rng, count=4) for _ in range(3)]
    for bar in range(4):
        for k, beat in enumerate((0.5, 1.5, 2.5, 3.5)):
            loop.add(tambourine[(bar + k) % 3], loop.at(bar, beat), 0.22)
        loop.add(drum(rng, 160.0, 110.0, 0.2, 0.06, skin=0.4), loop.at(bar, 0), 0.3)
    loop.echo(0.75, 0.22, taps=2)
    return loop.master()


def music_desert(rng):
    """The dusk fort: D hijaz at 92 bpm, an oud melody with grace notes over a drone of D and A,
    and a frame drum's doum and tek."""
    loop = Loop(92, 4, 4)
    loop.drone(38, REED[:5], 0.12, swells=2, depth=0.4)  # D2
    loop.drone(45, REED[:4], 0.07, swells=4, depth=0.5)  # A2
    # D Eb F# G A Bb C D
    tune = [(0, 0, 62, 0.5), (0, 0.5, 63, 0.5), (0, 1, 66, 1), (0, 2, 67, 0.5), (0, 2.5, 66, 0.5),
            (0, 3, 63, 1),
            (1, 0, 62, 1.5), (1, 1.5, 69, 0.5), (1, 2, 70, 1), (1, 3, 69, 0.5), (1, 3.5, 67, 0.5),
            (2, 0, 66, 0.5), (2, 0.5, 67, 0.5), (2, 1, 69, 1), (2, 2, 72, 0.5), (2, 2.5, 70, 0.5),
            (2, 3, 69, 1),
            (3, 0, 67, 0.5), (3, 0.5, 66, 0.5), (3, 1, 63, 1), (3, 2, 62, 2)]
    melody(loop, tune, OUD, 0.34, attack=0.003, release=0.05, legato=1.1)
    for bar, beat, midi in ((0, 0.9, 67), (1, 1.4, 70), (2, 0.9, 70), (3, 0.9, 64)):
        loop.add(note(midi, 0.08, OUD, attack=0.002, release=0.02), loop.at(bar, beat), 0.18)
    doums = [drum(rng, 95.0, 62.0, 0.4, 0.16, skin=0.5, skin_hz=700.0) for _ in range(2)]
    teks = [slap(rng, ring_hz=rng.uniform(380.0, 440.0)) for _ in range(3)]
    for bar in range(4):
        for k, beat in enumerate((0, 2)):
            loop.add(doums[k], loop.at(bar, beat), 0.55)
        for k, beat in enumerate((1, 1.5, 3, 3.5 if bar % 2 else 2.75)):
            loop.add(teks[(bar + k) % 3], loop.at(bar, beat), 0.3)
    loop.echo(0.5, 0.18, taps=2)
    return loop.master()


def music_harbour(rng):
    """The harbour: a shanty in D dorian, six-eight at 70 dotted-quarter beats a minute, an
    accordion's oom-pah-pah under its tune and the sea breathing behind them."""
    loop = Loop(210, 6, 6)  # eighth notes as beats, six to the bar
    chords = [(50, "min"), (48, "maj"), (53, "maj"), (48, "maj"), (50, "min"), (45, "maj")]
    for bar, (root, quality) in enumerate(chords):
        tones = chord_tones(root + 12, quality)
        for beat, low in ((0, root - 12), (3, root - 5)):
            loop.add(note(low, 0.36, BASS, release=0.06), loop.at(bar, beat), 0.5)
        for beat in (1, 2, 4, 5):
            for t in tones:
                loop.add(note(t, 0.22, REED, attack=0.01, release=0.05, detune=0.005),
                         loop.at(bar, beat), 0.07)
    tune = [(0, 0, 69, 2), (0, 2, 69, 1), (0, 3, 74, 2), (0, 5, 72, 1),
            (1, 0, 71, 2), (1, 2, 67, 1), (1, 3, 64, 3),
            (2, 0, 65, 2), (2, 2, 69, 1), (2, 3, 72, 2), (2, 5, 69, 1),
            (3, 0, 67, 3), (3, 3, 64, 3),
            (4, 0, 69, 2), (4, 2, 72, 1), (4, 3, 74, 2), (4, 5, 72, 1),
            (5, 0, 69, 2), (5, 2, 67, 1), (5, 3, 64, 2), (5, 5, 61, 1)]
    melody(loop, tune, REED, 0.2, attack=0.03, release=0.08, detune=0.006, legato=0.92)
    loop.wash(rng, 350.0, 1.4, swells=3)
    return loop.master()


def music_snow(rng):
    """The snow fort: E minor at 80 bpm, a music box picking the chords over a soft pad, small
    sleigh bells and a long, cold echo."""
    loop = Loop(80, 4, 4)
    chords = [(52, "min"), (48, "maj"), (45, "min"), (47, "dom7")]  # Em C Am B7
    for bar, (root, quality) in enumerate(chords):
        tones = chord_tones(root, quality)
        for t in tones[:3]:
            loop.add(note(t, round(loop.beats(4.6), 4), PAD, attack=0.5, release=0.6),
                     loop.at(bar, 0), 0.12)
        box = chord_tones(root + 24, quality)
        arpeggio(loop, bar, box, [0, 2, 1, 3, 2, 4, 3, 1], 0.5, 1.4, MUSIC_BOX, 0.2, 0.002)
        loop.add(note(root - 12, round(loop.beats(3.5), 4), PAD, attack=0.2, release=0.5),
                 loop.at(bar, 0), 0.25)
    bells = [jingle(rng, 0.25, count=6, low=4500.0, high=8500.0) for _ in range(3)]
    for bar in range(4):
        for k, beat in enumerate((1, 3)):
            loop.add(bells[(bar + k) % 3], loop.at(bar, beat), 0.18)
    loop.echo(0.75, 0.35, taps=4)
    loop.wash(rng, 900.0, 0.25, swells=2, depth=0.9)
    return loop.master()


def music_jungle(rng):
    """The jungle temple: A minor pentatonic at 112 bpm, a marimba ostinato, log drums in a
    syncopated pattern, a shaker in sixteenths and a flute calling over the canopy."""
    loop = Loop(112, 4, 4)
    roots = [57, 57, 55, 52]  # A A G E
    for bar, root in enumerate(roots):
        tones = [root, root + 7, root + 12, root + 15] if root != 55 else [55, 62, 67, 69]
        arpeggio(loop, bar, tones, [0, 2, 1, 3, 2, 1, 3, 2], 0.5, 0.45, MARIMBA, 0.3, 0.001)
        loop.add(note(root - 12, 0.5, MARIMBA, attack=0.001), loop.at(bar, 0), 0.4)
        loop.add(note(root - 12, 0.5, MARIMBA, attack=0.001), loop.at(bar, 2.5), 0.3)
    logs = [drum(rng, f, f * 0.7, 0.3, 0.09, skin=0.25) for f in (180.0, 135.0, 240.0)]
    pattern = [(0, 1), (0.75, 0), (1.5, 2), (2, 1), (2.75, 0), (3.25, 2), (3.5, 0)]
    for bar in range(4):
        for beat, which in pattern:
            loop.add(logs[which], loop.at(bar, beat), 0.42)
    shakes = [shaker(rng) for _ in range(4)]
    for bar in range(4):
        for k in range(16):
            loop.add(shakes[k % 4], loop.at(bar, k * 0.25), 0.16 if k % 2 else 0.26)
    call = [(1, 0, 76, 0.5), (1, 0.5, 79, 1.5), (1, 2, 76, 0.5), (1, 2.5, 74, 1),
            (3, 0, 72, 0.5), (3, 0.5, 74, 0.5), (3, 1, 69, 2.5)]
    melody(loop, call, FLUTE, 0.28, attack=0.06, release=0.12, detune=0.004, legato=0.95)
    loop.echo(0.75, 0.2, taps=2)
    return loop.master()


def music_factory(rng):
    """The factory: F minor at 120 bpm, a pulse bass in eighths, kick, hats, an anvil on the
    back beat and steam letting off at the end of the phrase."""
    loop = Loop(120, 4, 4)
    riff = [41, 41, 53, 41, 44, 41, 51, 41]  # F2 F2 F3 F2 Ab2 F2 Eb3 F2
    shifts = [0, 0, -2, 3]  # F F Eb Ab
    for bar, shift in enumerate(shifts):
        for k, midi in enumerate(riff):
            loop.add(note(midi + shift, 0.24, PULSE, attack=0.002, release=0.03),
                     loop.at(bar, k * 0.5), 0.42)
    kicks = kick(rng)
    anvils = [clank(rng, f) for f in (880.0, 930.0)]
    hats = [hat(rng) for _ in range(3)]
    for bar in range(4):
        for beat in (0, 2, 2.5 if bar == 3 else 2):
            loop.add(kicks, loop.at(bar, beat), 0.6)
        for k, beat in enumerate((1, 3)):
            loop.add(anvils[k], loop.at(bar, beat), 0.28)
        for k in range(8):
            loop.add(hats[k % 3], loop.at(bar, k * 0.5 + 0.25 * (k % 2)), 0.3)
    steam_n = samples(loop.beats(1.8))
    env = [math.sin(math.pi * i / steam_n) ** 1.5 for i in range(steam_n)]
    steam = mul(bandpass(noise(rng, steam_n), 2000.0, 7000.0), env)
    loop.add(steam, loop.at(3, 2), 0.35)
    for bar in (0, 2):
        for t in chord_tones(65, "min"):
            loop.add(note(t, 0.3, BRASS, attack=0.01, release=0.08), loop.at(bar, 1.5), 0.06)
    return loop.master()


def music_volcano(rng):
    """The volcano: C phrygian at 84 bpm, a low brass drone that heaves, taiko booms, a bass
    that leans on the flat second, horn swells and the lava lake bubbling."""
    loop = Loop(84, 4, 4)
    loop.drone(36, BRASS[:6], 0.1, swells=2, depth=0.6)  # C2
    loop.drone(43, BRASS[:4], 0.05, swells=4, depth=0.7)  # G2
    for bar in range(4):
        for k, midi in enumerate((36, 36, 37, 36)):
            loop.add(note(midi, 0.5, BASS, attack=0.004, release=0.08), loop.at(bar, k), 0.5)
    booms = [drum(rng, 75.0, 42.0, 0.7, 0.3, skin=0.6, skin_hz=500.0) for _ in range(2)]
    for bar in range(4):
        for k, beat in enumerate((0, 1.5, 2)):
            loop.add(booms[k % 2], loop.at(bar, beat), 0.7 if beat == 0 else 0.45)
    for k in range(4):
        loop.add(booms[k % 2], loop.at(3, 3 + 0.25 * k), 0.2 + 0.08 * k)
    swells = [(0, chord_tones(60, "min")), (2, [61, 65, 68])]  # Cm, Db
    for bar, tones in swells:
        for t in tones:
            loop.add(note(t, round(loop.beats(7.5), 4), BRASS, attack=1.2, release=1.0,
                          detune=0.004), loop.at(bar, 0), 0.05)
    for _ in range(14):
        n = samples(rng.uniform(0.05, 0.11))
        blip = mul(sweep_sine(n, rng.uniform(90.0, 140.0), rng.uniform(220.0, 320.0)),
                   [math.sin(math.pi * i / n) for i in range(n)])
        loop.add(blip, rng.uniform(0.0, loop.seconds), 0.12)
    loop.wash(rng, 120.0, 2.2, swells=2, depth=0.5)
    return loop.master()


def music_palace(rng):
    """The palace: B flat major at 96 bpm, harp arpeggios climbing two octaves, a horn pad,
    a flute over them and finger cymbals at each half."""
    loop = Loop(96, 4, 4)
    chords = [(46, "maj"), (51, "maj7"), (43, "min"), (53, "maj")]  # Bb Ebmaj7 Gm F
    for bar, (root, quality) in enumerate(chords):
        tones = chord_tones(root + 12, quality)
        pattern = list(range(2 * len(tones))) + list(range(2 * len(tones), 0, -1))
        arpeggio(loop, bar, tones, pattern[:8], 0.5, 1.2, HARP, 0.24, 0.002)
        for t in chord_tones(root, quality)[:3]:
            loop.add(note(t, round(loop.beats(4.4), 4), BRASS, attack=0.35, release=0.4),
                     loop.at(bar, 0), 0.045)
        loop.add(note(root - 12, round(loop.beats(1.8), 4), BASS), loop.at(bar, 0), 0.4)
        loop.add(note(root - 5, round(loop.beats(1.8), 4), BASS), loop.at(bar, 2), 0.3)
    tune = [(0, 1, 77, 1), (0, 2, 82, 2),
            (1, 0, 79, 1.5), (1, 1.5, 77, 0.5), (1, 2, 75, 2),
            (2, 0, 74, 1), (2, 1, 79, 1), (2, 2, 77, 1.5), (2, 3.5, 74, 0.5),
            (3, 0, 72, 3), (3, 3, 69, 1)]
    melody(loop, tune, FLUTE, 0.26, attack=0.05, release=0.12, detune=0.003, legato=0.95)
    bells = [cymbal(rng, freq=f) for f in (2400.0, 2650.0)]
    loop.add(bells[0], loop.at(0, 0), 0.16)
    loop.add(bells[1], loop.at(2, 0), 0.14)
    loop.echo(0.75, 0.25, taps=3)
    return loop.master()


# ---- One-shots ---------------------------------------------------------------------------


def whoosh(rng, pitch=1.0):
    """The disc leaving the hand: noise through a resonant band that sweeps up as the disc
    passes and falls away behind it, over a softer layer of low air. `pitch` scales the sweep
    and shortens the pass (a faster disc is higher and briefer)."""
    seconds = round(0.36 / pitch, 4)
    n = samples(seconds)

    def centre(i):
        t = i / n
        return pitch * (420.0 + 2500.0 * math.sin(math.pi * min(1.0, t / 0.75)) ** 2)

    raw = noise(rng, n)
    band = svf(svf(raw, centre, q=1.4), centre, q=1.0)
    air = svf(raw, lambda i: centre(i) * 0.35, q=0.6, mode="low")
    env = [math.sin(math.pi * min(1.0, (i / n) / 0.92)) ** 1.6 for i in range(n)]
    return finish(mul(mix(band, scale(air, 0.35)), env), seconds)


WHOOSH_PITCHES = (1.0, 0.9, 1.1, 1.2)  # whoosh, whoosh_2, whoosh_3, whoosh_4


def hit_thud(rng, f_start, f_end):
    """A disc striking a body, in three layers: a falling low thump (the body), a crack of
    bright noise (the slap of the rim) and a short muffled burst between them."""
    seconds = 0.30
    n = samples(seconds)
    body = mul(sweep_sine(n, f_start, f_end, curve=0.5), decay(n, 0.07))
    crack_n = samples(0.025)
    crack = mul(svf(noise(rng, crack_n), 3200.0, q=1.1), decay(crack_n, 0.004))
    burst_n = samples(0.06)
    burst = mul(svf(noise(rng, burst_n), 1300.0, mode="low"), decay(burst_n, 0.016))
    return finish(mix(body, scale(crack, 3.0), scale(burst, 1.6)), seconds, fade_seconds=0.02)


def blood_splat(rng):
    """A wet splat: a mid-band burst followed by a scatter of small droplets."""
    seconds = 0.30
    track = [0.0] * samples(seconds)
    n = samples(0.12)
    place(track, mul(bandpass(noise(rng, n), 300.0, 2200.0), decay(n, 0.035)), 0.0)
    for _ in range(9):
        at = rng.uniform(0.02, 0.22)
        drop_n = samples(rng.uniform(0.012, 0.03))
        f = rng.uniform(700.0, 1600.0)
        drop = bandpass(noise(rng, drop_n), f * 0.6, f * 1.4)
        place(track, scale(mul(drop, decay(drop_n, 0.006)), rng.uniform(0.25, 0.6)), at)
    return finish(track, seconds)


def explosion(rng):
    """A drum going off: a low thump, a noisy crack that darkens fast, crackling debris and a
    rumble tail that rolls away."""
    seconds = 0.95
    n = samples(seconds)
    thump = mul(sweep_sine(n, 85.0, 28.0, curve=0.35), decay(n, 0.14))
    crack_n = samples(0.3)
    crack = mul(svf(noise(rng, crack_n), lambda i: 350.0 + 6000.0 * math.exp(-i / 900.0),
                    mode="low"), decay(crack_n, 0.05))
    rumble = lowpass(lowpass(noise(rng, n), 160.0), 160.0)
    swell = [min(1.0, (i / RATE) / 0.04) * math.exp(-(i / RATE) / 0.4) for i in range(n)]
    rumble = mul(rumble, swell)
    debris = [0.0] * n
    for _ in range(22):
        at = rng.uniform(0.03, 0.55)
        bit_n = samples(rng.uniform(0.004, 0.012))
        bit = mul(bandpass(noise(rng, bit_n), 900.0, 5000.0), decay(bit_n, 0.003))
        place(debris, scale(bit, rng.uniform(0.2, 0.6) * math.exp(-at / 0.25)), at)
    attack = ramp_in(n, 0.002)
    track = mix(scale(thump, 1.0), scale(crack, 1.3), scale(rumble, 7.0), debris[:n])
    # The rumble is still rolling near the end: a long fade lets it die instead of stopping.
    return finish(mul(track, attack), seconds, fade_seconds=0.3)


def win_jingle(rng):
    """A won level: a rising fanfare in C on bright plucks, a held major chord on bells and
    horns with a timpani stroke under it, and a shimmer of small bells on top."""
    seconds = 1.85
    track = []
    for k, midi in enumerate((67, 72, 76, 79)):  # G4 C5 E5 G5
        place(track, partials_note(note_hz(midi), 0.35, HARP, 0.002, 0.05), 0.09 * k, 0.8)
    at = 0.36
    for midi in (72, 76, 79, 84):  # C major, C6 on top
        place(track, partials_note(note_hz(midi), 1.45, MUSIC_BOX, 0.002, 0.3), at, 0.45)
        place(track, partials_note(note_hz(midi - 12), 1.45, BRASS, 0.06, 0.4, 0.004), at, 0.12)
    place(track, drum(rng, 110.0, 80.0, 1.0, 0.35, skin=0.4, skin_hz=600.0), at, 0.9)
    for k in range(6):
        place(track, jingle(rng, 0.3, count=3, low=5000.0, high=8500.0), at + 0.08 * k,
              0.25 - 0.03 * k)
    return finish(track, seconds, fade_seconds=0.35)


def lose_sting(_rng):
    """A lost level: three falling minor notes, the last one sagging."""
    seconds = 0.90
    soft = ((1, 1.0, 0.12), (2, 0.2, 0.12), (3, 0.25, 0.12), (5, 0.08, 0.12))
    track = []
    place(track, partials_note(note_hz(67), 0.3, soft, 0.005, 0.05), 0.0)  # G4
    place(track, partials_note(note_hz(63), 0.3, soft, 0.005, 0.05), 0.2)  # Eb4
    sag = ((1, 1.0, 0.2), (2, 0.2, 0.2), (3, 0.25, 0.2), (5, 0.08, 0.2))
    place(track, partials_note(note_hz(60), 0.5, sag, 0.005, 0.1, 0.004), 0.4)  # C4
    return finish(track, seconds)


def click(rng):
    """A UI button: a tiny bright tick."""
    seconds = 0.05
    n = samples(seconds)
    ping = mul(sweep_sine(n, 2400.0, 1800.0), decay(n, 0.006))
    tick_n = samples(0.004)
    tick = mul(bandpass(noise(rng, tick_n), 1500.0, 6000.0), decay(tick_n, 0.001))
    return finish(mix(ping, scale(tick, 1.5)), seconds)


# name -> (maker, seed); the seed is per clip, so adding a clip never changes the others.
CLIPS = {
    "whoosh": (lambda r: whoosh(r, WHOOSH_PITCHES[0]), 11),
    "whoosh_2": (lambda r: whoosh(r, WHOOSH_PITCHES[1]), 12),
    "whoosh_3": (lambda r: whoosh(r, WHOOSH_PITCHES[2]), 13),
    "whoosh_4": (lambda r: whoosh(r, WHOOSH_PITCHES[3]), 14),
    "hit_thud": (lambda r: hit_thud(r, 100.0, 52.0), 21),
    "hit_thud_2": (lambda r: hit_thud(r, 125.0, 64.0), 22),
    "hit_thud_3": (lambda r: hit_thud(r, 85.0, 46.0), 23),
    "blood_splat": (blood_splat, 31),
    "explosion": (explosion, 41),
    "win_jingle": (win_jingle, 51),
    "lose_sting": (lose_sting, 61),
    "click": (click, 71),
    # One loop per visual theme, under music/.
    "music/courtyard": (music_courtyard, 101),
    "music/desert": (music_desert, 102),
    "music/harbour": (music_harbour, 103),
    "music/snow": (music_snow, 104),
    "music/jungle": (music_jungle, 105),
    "music/factory": (music_factory, 106),
    "music/volcano": (music_volcano, 107),
    "music/palace": (music_palace, 108),
}


def wav_bytes(signal):
    frames = struct.pack("<%dh" % len(signal),
                         *(max(-32767, min(32767, int(round(x * 32767.0)))) for x in signal))
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    return buf.getvalue()


def main():
    default_out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "sounds")
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.normpath(default_out), help="output folder")
    parser.add_argument("--check", action="store_true",
                        help="compare with the files in --out instead of writing them")
    parser.add_argument("--only", action="append", default=[],
                        help="make only this clip (repeatable), e.g. --only music/snow")
    args = parser.parse_args()

    unknown = [name for name in args.only if name not in CLIPS]
    if unknown:
        print("make_sounds: no clip named %s; known: %s" % (", ".join(unknown), ", ".join(CLIPS)),
              file=sys.stderr)
        return 2
    stale = []
    total = 0
    names = args.only or list(CLIPS)
    for name in names:
        maker, seed = CLIPS[name]
        data = wav_bytes(maker(random.Random(seed)))
        total += len(data)
        path = os.path.join(args.out, name + ".wav")
        if args.check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(path)
            except OSError:
                stale.append(path)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    if args.check:
        for path in stale:
            print("make_sounds: %s differs from what the script writes; run tools/make_sounds.py"
                  % path, file=sys.stderr)
        return 1 if stale else 0
    print("make_sounds: wrote %d clips, %d bytes, to %s" % (len(names), total, args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
