#!/usr/bin/env python3
"""Writes the game's synthesised sound effects to content/sounds/*.wav.

Every clip is made from sines and seeded noise, so the output is the same bytes on every run:
the files are committed, and `--check` proves they still match this script.

    tools/make_sounds.py            # (re)write content/sounds/*.wav
    tools/make_sounds.py --check    # exit 1 if a committed file differs from what would be written

Format: 16-bit mono PCM at 22.05 kHz (the mixer resamples; the effects have little above 10 kHz,
and the files stay small). Every clip is shorter than 1 s: a one-shot sound object lives 1 s
and cuts off anything longer.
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
PEAK = 0.8  # normalised peak, about -2 dBFS: headroom for several overlapping hits
FADE_OUT = 0.008  # seconds of linear fade at the end, so no clip stops on a click


def samples(seconds):
    return int(round(seconds * RATE))


def lowpass(signal, cutoff_hz):
    """One-pole low-pass; `cutoff_hz` is a number or a function of the sample index."""
    out, y = [], 0.0
    for i, x in enumerate(signal):
        fc = cutoff_hz(i) if callable(cutoff_hz) else cutoff_hz
        a = 1.0 - math.exp(-2.0 * math.pi * fc / RATE)
        y += a * (x - y)
        out.append(y)
    return out


def bandpass(signal, low_hz, high_hz):
    """Difference of two low-passes: keeps roughly low_hz..high_hz."""
    hi = lowpass(signal, high_hz)
    lo = lowpass(signal, low_hz)
    return [h - l for h, l in zip(hi, lo)]


def noise(rng, n):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def sweep_sine(n, f_start, f_end, curve=1.0):
    """A sine whose frequency glides from f_start to f_end (exponential when curve > 0)."""
    out, phase = [], 0.0
    for i in range(n):
        t = i / max(n - 1, 1)
        f = f_start * (f_end / f_start) ** (t ** curve)
        phase += 2.0 * math.pi * f / RATE
        out.append(math.sin(phase))
    return out


def decay(n, seconds):
    """exp(-t / seconds)."""
    return [math.exp(-(i / RATE) / seconds) for i in range(n)]


def mix(*tracks):
    n = max(len(t) for t in tracks)
    return [sum(t[i] for t in tracks if i < len(t)) for i in range(n)]


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def scale(a, k):
    return [x * k for x in a]


def tone(freq, seconds, harmonics=((1, 1.0), (2, 0.35), (3, 0.15)), attack=0.005,
         release=0.12, vibrato=0.0):
    """A bell-like note: a few harmonics, quick attack, exponential release."""
    n = samples(seconds)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = freq * (1.0 + vibrato * math.sin(2.0 * math.pi * 5.5 * t))
        phase += 2.0 * math.pi * f / RATE
        v = sum(a * math.sin(k * phase) for k, a in harmonics)
        env = min(1.0, t / attack) * math.exp(-t / release)
        out.append(v * env)
    return out


def place(track, clip, at_seconds):
    """Adds `clip` into `track` starting at `at_seconds`, growing the track as needed."""
    start = samples(at_seconds)
    need = start + len(clip)
    if len(track) < need:
        track.extend([0.0] * (need - len(track)))
    for i, x in enumerate(clip):
        track[start + i] += x


def finish(signal, seconds, fade_seconds=FADE_OUT):
    """Cuts or pads to `seconds`, fades the tail, and normalises to PEAK."""
    n = samples(seconds)
    signal = (signal + [0.0] * n)[:n]
    fade = samples(fade_seconds)
    for i in range(fade):
        signal[n - 1 - i] *= i / fade
    peak = max(abs(x) for x in signal) or 1.0
    return [x * PEAK / peak for x in signal]


def note_hz(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


# ---- The clips ----------------------------------------------------------------------------


def whoosh(rng):
    """The disc leaving the hand: band-limited noise whose pitch rises and falls as it passes."""
    seconds = 0.30
    n = samples(seconds)
    raw = noise(rng, n)

    def cutoff(i):
        t = i / n
        return 400.0 + 2600.0 * math.sin(math.pi * t) ** 2

    swept = lowpass(raw, cutoff)
    body = [a - b for a, b in zip(swept, lowpass(swept, 250.0))]
    env = [math.sin(math.pi * min(1.0, (i / n) / 0.9)) ** 1.5 for i in range(n)]
    return finish(mul(body, env), seconds)


def hit_thud(rng, f_start, f_end):
    """A disc striking a body: a falling low sine with a short burst of muffled noise."""
    seconds = 0.20
    n = samples(seconds)
    body = mul(sweep_sine(n, f_start, f_end, curve=0.5), decay(n, 0.055))
    burst_n = samples(0.03)
    burst = mul(lowpass(noise(rng, burst_n), 1800.0), decay(burst_n, 0.008))
    return finish(mix(body, scale(burst, 2.2)), seconds)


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
    """A drum going off: a sharp crack of noise darkening into a low rumble."""
    seconds = 0.90
    n = samples(seconds)

    def cutoff(i):
        return 200.0 + 5000.0 * math.exp(-(i / RATE) / 0.08)

    crack = mul(lowpass(noise(rng, n), cutoff), decay(n, 0.28))
    rumble_noise = lowpass(lowpass(noise(rng, n), 120.0), 120.0)
    rumble = mul(sweep_sine(n, 62.0, 38.0), decay(n, 0.35))
    rumble = mix(rumble, scale(rumble_noise, 6.0))
    attack = [min(1.0, (i / RATE) / 0.004) for i in range(n)]
    # The rumble is still audible at 0.9 s: a long fade lets it die away instead of stopping.
    return finish(mul(mix(crack, scale(rumble, 0.9)), attack), seconds, fade_seconds=0.25)


def win_jingle(_rng):
    """A won level: a rising major arpeggio ending on a held, shimmering octave."""
    seconds = 0.90
    track = []
    for k, midi in enumerate((72, 76, 79)):  # C5 E5 G5
        place(track, tone(note_hz(midi), 0.3, release=0.1), 0.11 * k)
    place(track, tone(note_hz(84), 0.57, release=0.22, vibrato=0.004), 0.33)  # C6
    place(track, scale(tone(note_hz(79), 0.57, release=0.2), 0.4), 0.33)
    return finish(track, seconds)


def lose_sting(_rng):
    """A lost level: three falling minor notes, the last one sagging."""
    seconds = 0.90
    soft = ((1, 1.0), (2, 0.2), (3, 0.25), (5, 0.08))
    track = []
    place(track, tone(note_hz(67), 0.3, soft, release=0.12), 0.0)  # G4
    place(track, tone(note_hz(63), 0.3, soft, release=0.12), 0.2)  # Eb4
    place(track, tone(note_hz(60), 0.5, soft, release=0.2, vibrato=0.012), 0.4)  # C4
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
    "whoosh": (whoosh, 11),
    "hit_thud": (lambda r: hit_thud(r, 95.0, 52.0), 21),
    "hit_thud_2": (lambda r: hit_thud(r, 120.0, 64.0), 22),
    "blood_splat": (blood_splat, 31),
    "explosion": (explosion, 41),
    "win_jingle": (win_jingle, 51),
    "lose_sting": (lose_sting, 61),
    "click": (click, 71),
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
    args = parser.parse_args()

    os.makedirs(args.out, exist_ok=True)
    stale = []
    total = 0
    for name, (maker, seed) in CLIPS.items():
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
            with open(path, "wb") as f:
                f.write(data)
    if args.check:
        for path in stale:
            print("make_sounds: %s differs from what the script writes; rerun it" % path)
        return 1 if stale else 0
    print("make_sounds: wrote %d clips, %d bytes, to %s" % (len(CLIPS), total, args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
