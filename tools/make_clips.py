#!/usr/bin/env python3
"""Writes the stick-figure rig and its animation clips:

    content/templates/rigs/stick_figure.json   the rig: bones with simple meshes
    content/clips/*.json                       the clips, keyed on the rig's bones

Both come from the bone table and the poses below, so edit here and re-run; the files are
committed, and `--check` proves they still match this script.

    tools/make_clips.py            # (re)write the rig and the clips
    tools/make_clips.py --check    # exit 1 if a committed file differs from what would be written

Conventions (the engine's): metres, +Y up, +Z forward (the figure faces +Z), +X to the figure's
right. Rotations are Euler degrees (x, y, z), applied Z, then X, then Y, in the parent's frame.
For the hanging limbs of this rig that reads as:

    upper arm / thigh   x < 0 swings forward (raise), x > 0 swings back
                        z > 0 lifts the right arm / leg out sideways, z < 0 the left one
    forearm             x < 0 bends the elbow;  shin  x > 0 bends the knee
    spine, chest, head  x > 0 leans / nods forward;  y > 0 turns to the figure's right

Every bone's rest rotation is zero, so a pose only lists the bones it bends. Clips key every
bone they use at every pose time (full poses read better than scattered keys), and loops end on
their first pose. `mirror()` swaps left and right for the left-handed throw.
"""

import argparse
import json
import math
import os
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

# ---- The rig ---------------------------------------------------------------------------------

SKIN = [0.96, 0.8, 0.66, 1]
SHIRT = [0.92, 0.92, 0.94, 1]
TROUSERS = [0.26, 0.3, 0.42, 1]
SHOES = [0.16, 0.16, 0.18, 1]
EYES = [0.08, 0.08, 0.1, 1]

HIPS_HEIGHT = 0.95
# The fist sits over the wrist joint, so that the forearm's tip ends inside it whichever way the
# wrist bends: a fist hung below the joint shows daylight between the two in raised poses.
HAND_Y = -0.03
HAND_SIZE = [0.095, 0.11, 0.075]

# name, parent, local position of the joint, mesh (primitive, centre, scale, colour)
BONES = [
    ("Hips", None, [0, HIPS_HEIGHT, 0], ("box", [0, -0.02, 0], [0.3, 0.16, 0.18], TROUSERS)),
    ("Spine", "Hips", [0, 0.1, 0], ("capsule", [0, 0.1, 0], [0.22, 0.1, 0.15], SHIRT)),
    ("Chest", "Spine", [0, 0.2, 0], ("box", [0, 0.12, 0], [0.38, 0.28, 0.2], SHIRT)),
    ("Neck", "Chest", [0, 0.25, 0], ("capsule", [0, 0.04, 0], [0.08, 0.05, 0.08], SKIN)),
    ("Head", "Neck", [0, 0.08, 0], ("sphere", [0, 0.11, 0], [0.22, 0.25, 0.23], SKIN)),
    ("UpperArm.L", "Chest", [-0.19, 0.21, 0], ("capsule", [0, -0.14, 0], [0.09, 0.14, 0.09], SHIRT)),
    ("LowerArm.L", "UpperArm.L", [0, -0.28, 0], ("capsule", [0, -0.125, 0], [0.08, 0.125, 0.08], SKIN)),
    ("Hand.L", "LowerArm.L", [0, -0.25, 0], ("sphere", [0, HAND_Y, 0], HAND_SIZE, SKIN)),
    ("UpperArm.R", "Chest", [0.19, 0.21, 0], ("capsule", [0, -0.14, 0], [0.09, 0.14, 0.09], SHIRT)),
    ("LowerArm.R", "UpperArm.R", [0, -0.28, 0], ("capsule", [0, -0.125, 0], [0.08, 0.125, 0.08], SKIN)),
    ("Hand.R", "LowerArm.R", [0, -0.25, 0], ("sphere", [0, HAND_Y, 0], HAND_SIZE, SKIN)),
    ("UpperLeg.L", "Hips", [-0.1, -0.05, 0], ("capsule", [0, -0.215, 0], [0.13, 0.215, 0.13], TROUSERS)),
    ("LowerLeg.L", "UpperLeg.L", [0, -0.43, 0], ("capsule", [0, -0.205, 0], [0.11, 0.205, 0.11], TROUSERS)),
    ("Foot.L", "LowerLeg.L", [0, -0.41, 0], ("box", [0, -0.03, 0.05], [0.1, 0.06, 0.24], SHOES)),
    ("UpperLeg.R", "Hips", [0.1, -0.05, 0], ("capsule", [0, -0.215, 0], [0.13, 0.215, 0.13], TROUSERS)),
    ("LowerLeg.R", "UpperLeg.R", [0, -0.43, 0], ("capsule", [0, -0.205, 0], [0.11, 0.205, 0.11], TROUSERS)),
    ("Foot.R", "LowerLeg.R", [0, -0.41, 0], ("box", [0, -0.03, 0.05], [0.1, 0.06, 0.24], SHOES)),
]

# Eyes show which way the figure faces.
EXTRAS = {
    "Head": [
        ("Eye.L", [-0.05, 0.13, 0.1], ("sphere", [0, 0, 0], [0.04, 0.04, 0.03], EYES)),
        ("Eye.R", [0.05, 0.13, 0.1], ("sphere", [0, 0, 0], [0.04, 0.04, 0.03], EYES)),
    ],
}

PARENT = {name: parent for name, parent, _, _ in BONES}
REST = {name: pos for name, _, pos, _ in BONES}


# ---- Forward kinematics (to stand poses on the ground) -----------------------------------------


def _rotation(euler):
    # R = Ry * Rx * Rz, the engine's order.
    x, y, z = (math.radians(a) for a in euler)
    cx, sx, cy, sy, cz, sz = math.cos(x), math.sin(x), math.cos(y), math.sin(y), math.cos(z), math.sin(z)
    ry = [[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]]
    rx = [[1, 0, 0], [0, cx, -sx], [0, sx, cx]]
    rz = [[cz, -sz, 0], [sz, cz, 0], [0, 0, 1]]
    return _mul(ry, _mul(rx, rz))


def _mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def _apply(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


# Heel and toe of a sole, in the foot bone's frame.
SOLE = [[0, -0.06, -0.07], [0, -0.06, 0.17]]


def lowest_sole(p):
    """Height of the lowest heel or toe of pose `p`, hips placed as the pose says."""
    frames = {}
    for name, parent, pos, _ in BONES:
        local = _rotation(p.get(name, (0, 0, 0)))
        if parent is None:
            offset = p.get("@hips", (0, 0, 0))
            frames[name] = (local, [pos[i] + offset[i] for i in range(3)])
        else:
            rot, origin = frames[parent]
            frames[name] = (_mul(rot, local), [a + b for a, b in zip(origin, _apply(rot, pos))])
    heights = []
    for foot in ("Foot.L", "Foot.R"):
        rot, origin = frames[foot]
        heights += [origin[1] + _apply(rot, point)[1] for point in SOLE]
    return min(heights)


def grounded(p, lift=0.0):
    """`p` with the hips raised or lowered so that the lowest sole is `lift` above the ground."""
    out = dict(p)
    x, y, z = out.get("@hips", (0, 0, 0))
    out["@hips"] = (x, y - lowest_sole(p) + lift, z)
    out["@lift"] = lift
    return out


def halfway(a, b):
    """The pose between two grounded poses, grounded too. Angles are averaged, which is close
    to the engine's slerp for the moderate swings between neighbouring keys."""
    bones = (set(a) | set(b)) - {"@hips", "@lift"}
    mid = {k: tuple((u + v) / 2 for u, v in zip(a.get(k, (0, 0, 0)), b.get(k, (0, 0, 0))))
           for k in bones}
    mid["@hips"] = tuple((u + v) / 2 for u, v in zip(a["@hips"], b["@hips"]))
    return grounded(mid, (a["@lift"] + b["@lift"]) / 2)


def settle_feet(keys, depth=2):
    """Inserts keys between grounded neighbours where plain interpolation would let a foot sink
    into the ground or float above it by more than 5 mm."""
    out = [keys[0]]
    for (ta, a), (tb, b) in zip(keys, keys[1:]):
        if depth > 0 and "@lift" in a and "@lift" in b:
            mid = halfway(a, b)
            naive = dict(mid)
            naive["@hips"] = tuple((u + v) / 2 for u, v in zip(a["@hips"], b["@hips"]))
            if abs(lowest_sole(naive) - mid["@lift"]) > 0.005:
                tm = round((ta + tb) / 2, 4)
                out += settle_feet([(ta, a), (tm, mid), (tb, b)], depth - 1)[1:]
                continue
        out.append((tb, b))
    return out


def path(bone):
    parts = []
    while bone:
        parts.append(bone)
        bone = PARENT[bone]
    return "/".join(reversed(parts))


def mesh_node(name, mesh):
    primitive, centre, scale, colour = mesh
    node = {"name": name}
    if any(centre):
        node["position"] = centre
    node["scale"] = scale
    node["components"] = [{"type": "MeshRenderer", "fields": {"mesh": primitive, "color": colour}}]
    return node


def bone_node(name):
    _, _, pos, mesh = next(b for b in BONES if b[0] == name)
    node = {"name": name, "position": pos}
    children = [mesh_node("Mesh", mesh)]
    for extra, epos, emesh in EXTRAS.get(name, []):
        child = mesh_node(extra, emesh)
        child["position"] = epos
        children.append(child)
    children += [bone_node(b) for b, parent, _, _ in BONES if parent == name]
    node["children"] = children
    return node


def rig():
    return {
        "version": 1,
        "root": {
            "name": "StickFigure",
            # The controller is set by the template that uses the rig ("player", "enemy"…).
            "components": [{"type": "Animator"}],
            "children": [bone_node("Hips")],
        },
    }


# ---- Poses -----------------------------------------------------------------------------------

# The standing pose every one-shot clip starts and ends on, and idle loops around: it is what
# the cross-fades meet at.
STAND = {
    "Spine": (2, 0, 0),
    "Head": (3, 0, 0),
    "UpperArm.R": (0, 0, 7),
    "UpperArm.L": (0, 0, -7),
    "LowerArm.R": (-12, 0, 0),
    "LowerArm.L": (-12, 0, 0),
    "UpperLeg.R": (0, 0, 2),
    "UpperLeg.L": (0, 0, -2),
}


def pose(base=None, hips=(0, 0, 0), lift=None, **bones):
    """A full pose: `base` plus the bones given (Euler tuples); `hips` offsets the hips'
    position from its rest. With `lift` the hips height is worked out instead, so that the lower
    foot is `lift` metres above the ground (0: standing on it). Bone names use _ for . (UpperArm_R)."""
    p = dict(base or {})
    p.update({k.replace("_", "."): v for k, v in bones.items()})
    p["@hips"] = hips
    return p if lift is None else grounded(p, lift)


def stand(**bones):
    """STAND with changes, feet on the ground."""
    return pose(STAND, lift=0, **bones)


def mirror(p):
    out = {}
    for bone, value in p.items():
        if bone == "@hips":
            out[bone] = (-value[0], value[1], value[2])
            continue
        if bone.startswith("@"):
            out[bone] = value
            continue
        other = bone[:-1] + ("L" if bone.endswith("R") else "R") if bone[-2:] in (".L", ".R") else bone
        out[other] = (value[0], -value[1], -value[2])
    return out


class Clip:
    def __init__(self, name, duration, loop=False):
        self.name, self.duration, self.loop = name, duration, loop
        self.keys = []  # (time, pose)
        self.events = []

    def at(self, time, p):
        self.keys.append((time, p))
        return self

    def event(self, time, name):
        self.events.append({"time": time, "name": name})
        return self

    def json(self):
        self.keys = settle_feet(self.keys)
        bones = [b for b, _, _, _ in BONES if any(b in p for _, p in self.keys)]
        tracks = []
        for bone in ["Hips"] + [b for b in bones if b != "Hips"]:
            track = {"bone": path(bone)}
            if bone == "Hips":
                rest = REST["Hips"]
                track["position"] = [
                    [t] + [rest[i] + p.get("@hips", (0, 0, 0))[i] for i in range(3)]
                    for t, p in self.keys
                ]
            if any(bone in p for _, p in self.keys):
                track["rotation"] = [[t] + list(p.get(bone, (0, 0, 0))) for t, p in self.keys]
            tracks.append(track)
        out = {"version": 1, "duration": self.duration, "loop": self.loop, "tracks": tracks}
        if self.events:
            out["events"] = self.events
        return out


def idle():
    breathe = stand(Spine=(1, 0, 0), Chest=(-2.5, 0, 0), Head=(1, 0, 0),
                    UpperArm_R=(0, 0, 9), UpperArm_L=(0, 0, -9))
    return Clip("idle", 2.0, loop=True).at(0, stand()).at(1.0, breathe).at(2.0, stand())


def run():
    # Right foot strikes at 0, left at 0.35; the body is highest while both feet are off the
    # ground, halfway between.
    lean = {"Spine": (12, 0, 0), "Head": (-8, 0, 0)}
    strike = pose(lean, lift=0,
                  Hips=(0, -6, 0), Chest=(0, 8, 0),
                  UpperLeg_R=(-35, 0, 0), LowerLeg_R=(10, 0, 0), Foot_R=(-5, 0, 0),
                  UpperLeg_L=(25, 0, 0), LowerLeg_L=(45, 0, 0), Foot_L=(20, 0, 0),
                  UpperArm_R=(35, 0, 6), LowerArm_R=(-75, 0, 0),
                  UpperArm_L=(-40, 0, -6), LowerArm_L=(-95, 0, 0))
    passing = pose(lean, lift=0.04,
                   UpperLeg_R=(-5, 0, 0), LowerLeg_R=(15, 0, 0),
                   UpperLeg_L=(-25, 0, 0), LowerLeg_L=(100, 0, 0), Foot_L=(10, 0, 0),
                   UpperArm_R=(0, 0, 6), LowerArm_R=(-85, 0, 0),
                   UpperArm_L=(0, 0, -6), LowerArm_L=(-85, 0, 0))
    clip = Clip("run", 0.7, loop=True)
    return (clip.at(0, strike).at(0.175, passing).at(0.35, mirror(strike))
            .at(0.525, mirror(passing)).at(0.7, strike))


def throw_right():
    # A backhand that answers the finger at once: a short coil with the arm across the chest,
    # the whip out and the release pointing forward 0.11 s after the animator enters the state
    # (at 60 fps the disc leaves the hand 6-7 frames after the touch lifts), then the arm carries
    # on across to the right while the torso twists through, and the figure settles back to the
    # standing pose over the following half second. The head keeps looking down the throw.
    gather = stand(Chest=(0, -20, 0), Head=(3, 15, 0),
                   UpperArm_R=(-20, -75, 55), LowerArm_R=(-75, 0, 0))
    windup = stand(Spine=(4, -10, 0), Chest=(0, -35, 0), Head=(3, 35, 0),
                   UpperArm_R=(0, -135, 80), LowerArm_R=(-110, 0, 0), Hand_R=(0, 0, -20),
                   UpperArm_L=(20, 0, -15), LowerArm_L=(-20, 0, 0),
                   UpperLeg_R=(-10, 0, 2), LowerLeg_R=(15, 0, 0),
                   UpperLeg_L=(5, 0, -2), LowerLeg_L=(10, 0, 0))
    release = stand(Spine=(6, 5, 0), Chest=(0, 10, 0), Head=(3, 0, 0),
                    UpperArm_R=(0, -45, 85), LowerArm_R=(-5, 0, 0), Hand_R=(0, 0, 5),
                    UpperArm_L=(10, 0, -25), LowerArm_L=(-15, 0, 0),
                    UpperLeg_R=(-20, 0, 2), LowerLeg_R=(20, 0, 0),
                    UpperLeg_L=(10, 0, -2), LowerLeg_L=(5, 0, 0))
    follow = stand(Spine=(8, 10, 0), Chest=(0, 30, 0), Head=(3, -25, 0),
                   UpperArm_R=(0, 20, 75), LowerArm_R=(-10, 0, 0), Hand_R=(0, 0, 10),
                   UpperArm_L=(25, 0, -25), LowerArm_L=(-25, 0, 0),
                   UpperLeg_R=(-18, 0, 2), LowerLeg_R=(18, 0, 0),
                   UpperLeg_L=(8, 0, -2), LowerLeg_L=(6, 0, 0))
    through = stand(Spine=(6, 12, 0), Chest=(0, 38, 0), Head=(3, -30, 0),
                    UpperArm_R=(10, 35, 50), LowerArm_R=(-30, 0, 0),
                    UpperArm_L=(20, 0, -18), LowerArm_L=(-25, 0, 0),
                    UpperLeg_R=(-12, 0, 2), LowerLeg_R=(12, 0, 0),
                    UpperLeg_L=(5, 0, -2), LowerLeg_L=(5, 0, 0))
    settle = stand(Spine=(3, 4, 0), Chest=(0, 12, 0), Head=(3, -8, 0),
                   UpperArm_R=(0, 10, 22), LowerArm_R=(-20, 0, 0))
    return (Clip("throw_right", 0.6).at(0, stand()).at(0.035, gather).at(0.07, windup)
            .at(0.11, release).at(0.19, follow).at(0.3, through).at(0.45, settle)
            .at(0.6, stand())
            .event(0.11, "Shoot"))


def throw_left():
    right = throw_right()
    clip = Clip("throw_left", right.duration)
    for t, p in right.keys:
        clip.at(t, mirror(p))
    clip.events = list(right.events)
    return clip


def damaged():
    # Reels back and ends hunched, guarding the chest: a hit reaction that holds its own pose
    # until the controller moves on.
    recoil = stand(Spine=(-8, 0, 0), Chest=(-18, 0, 0), Head=(-20, 0, 0),
                   UpperArm_R=(-20, 0, 35), UpperArm_L=(-20, 0, -35),
                   LowerArm_R=(-40, 0, 0), LowerArm_L=(-40, 0, 0),
                   LowerLeg_R=(15, 0, 0), LowerLeg_L=(15, 0, 0), hips=(0, 0, -0.05))
    recover = stand(Chest=(-6, 0, 0), Head=(-4, 0, 0), LowerArm_R=(-25, 0, 0),
                    LowerArm_L=(-25, 0, 0), hips=(0, 0, -0.02))
    hunched = stand(Spine=(10, 0, 0), Chest=(8, 0, 0), Head=(6, 0, 0),
                    UpperArm_R=(-30, 0, 12), UpperArm_L=(-30, 0, -12),
                    LowerArm_R=(-95, 0, 0), LowerArm_L=(-95, 0, 0),
                    UpperLeg_R=(-8, 0, 2), UpperLeg_L=(-8, 0, -2),
                    LowerLeg_R=(14, 0, 0), LowerLeg_L=(14, 0, 0), hips=(0, 0, -0.02))
    return (Clip("damaged", 0.6).at(0, stand()).at(0.08, recoil).at(0.28, recover)
            .at(0.6, hunched))


def die():
    # Struck, the knees give, and the figure is thrown back and a little aside onto its back
    # (legs towards +Z, clear of whoever stands in front) and stays down:
    # one knee up, an arm across the belly, the other loose at the side, head rolled aside. The
    # arms never spread wide, so a body on the floor does not read as a rig in its bind pose.
    struck = stand(Chest=(-20, 0, 0), Head=(-25, 0, 0),
                   UpperArm_R=(-30, 0, 45), UpperArm_L=(-30, 0, -45),
                   LowerArm_R=(-40, 0, 0), LowerArm_L=(-40, 0, 0))
    buckle = pose(hips=(0, 0, -0.05), lift=0, Hips=(-10, 0, 0), Spine=(-10, 0, 0), Head=(-10, 0, 0),
                  UpperLeg_R=(-40, 0, 4), LowerLeg_R=(70, 0, 0),
                  UpperLeg_L=(-30, 0, -4), LowerLeg_L=(60, 0, 0),
                  UpperArm_R=(-35, 0, 45), UpperArm_L=(-35, 0, -45),
                  LowerArm_R=(-50, 0, 0), LowerArm_L=(-45, 0, 0))
    falling = pose(hips=(0, -0.55, -0.28), Hips=(-50, 10, 0), Spine=(-5, 0, 0), Head=(-10, 0, 0),
                   UpperLeg_R=(-50, 0, 6), LowerLeg_R=(50, 0, 0),
                   UpperLeg_L=(-40, 0, -6), LowerLeg_L=(40, 0, 0),
                   UpperArm_R=(-50, 0, 40), UpperArm_L=(-45, 0, -40),
                   LowerArm_R=(-45, 0, 0), LowerArm_L=(-30, 0, 0))
    down = pose(hips=(0, -0.8, -0.45), Hips=(-88, 22, 0), Spine=(-2, 0, 0), Head=(-8, 38, 0),
                UpperLeg_R=(-38, 0, 7), LowerLeg_R=(68, 0, 0), Foot_R=(5, 0, 0),
                UpperLeg_L=(2, 0, -9), LowerLeg_L=(6, 0, 0), Foot_L=(22, 0, 0),
                UpperArm_R=(-22, 0, -8), LowerArm_R=(-105, -35, 0), Hand_R=(0, 0, -15),
                UpperArm_L=(6, 0, -32), LowerArm_L=(-28, 0, 0))
    bounce = dict(down)
    bounce.update({"@hips": (0, -0.77, -0.45), "Hips": (-85, 22, 0)})
    return (Clip("die", 1.3).at(0, stand()).at(0.12, struck).at(0.4, buckle)
            .at(0.75, falling).at(1.0, down).at(1.1, bounce).at(1.3, down))


def attack():
    # A right punch thrown from where the enemy stopped, then a boxer's guard held over the
    # fallen player until the enemy cheers. The step into the punch is short: the enemy stands at
    # its reach, and its fist, not its body, crosses the gap.
    cock = stand(Chest=(0, 30, 0), Head=(3, -25, 0),
                 UpperArm_R=(40, 0, 20), LowerArm_R=(-110, 0, 0),
                 UpperArm_L=(-40, 0, -15), LowerArm_L=(-90, 0, 0),
                 UpperLeg_L=(-25, 0, -2), LowerLeg_L=(15, 0, 0),
                 UpperLeg_R=(10, 0, 2), LowerLeg_R=(10, 0, 0))
    strike = stand(Spine=(10, 0, 0), Chest=(0, -25, 0), Head=(-5, 20, 0),
                   UpperArm_R=(-95, 0, 5), LowerArm_R=(-5, 0, 0), Hand_R=(-10, 0, 0),
                   UpperArm_L=(20, 0, -15), LowerArm_L=(-100, 0, 0),
                   UpperLeg_L=(-35, 0, -2), LowerLeg_L=(30, 0, 0),
                   UpperLeg_R=(20, 0, 2), LowerLeg_R=(10, 0, 0), hips=(0, 0, 0.05))
    guard = stand(Spine=(6, 0, 0), Chest=(0, 12, 0), Head=(4, -8, 0),
                  UpperArm_R=(-45, 0, 18), LowerArm_R=(-115, 0, 0),
                  UpperArm_L=(-55, 0, -14), LowerArm_L=(-110, 0, 0),
                  UpperLeg_L=(-22, 0, -3), LowerLeg_L=(22, 0, 0),
                  UpperLeg_R=(12, 0, 3), LowerLeg_R=(12, 0, 0), hips=(0, 0, 0.02))
    return (Clip("attack", 0.8).at(0, stand()).at(0.2, cock).at(0.38, strike).at(0.5, strike)
            .at(0.8, guard))


def boss_attack():
    # The boss's blow: half as big again as a grunt, a straight punch would carry his fist
    # through the player, so he clubs down with both fists joined, elbows bent, and rocks back
    # into a wide stance with his fists up.
    raise_ = stand(Spine=(-8, 0, 0), Chest=(-10, 0, 0), Head=(-12, 0, 0),
                   UpperArm_R=(-150, 0, -18), LowerArm_R=(-50, 0, 0),
                   UpperArm_L=(-150, 0, 18), LowerArm_L=(-50, 0, 0),
                   UpperLeg_R=(-10, 0, 4), UpperLeg_L=(-10, 0, -4),
                   LowerLeg_R=(15, 0, 0), LowerLeg_L=(15, 0, 0), hips=(0, 0, -0.04))
    smash = stand(Spine=(22, 0, 0), Chest=(12, 0, 0), Head=(-10, 0, 0),
                  UpperArm_R=(-60, 0, -12), LowerArm_R=(-60, 0, 0),
                  UpperArm_L=(-60, 0, 12), LowerArm_L=(-60, 0, 0),
                  UpperLeg_R=(-22, 0, 4), UpperLeg_L=(8, 0, -4),
                  LowerLeg_R=(28, 0, 0), LowerLeg_L=(10, 0, 0), hips=(0, 0, 0.02))
    stance = stand(Spine=(4, 0, 0), Chest=(-4, 0, 0), Head=(-6, 0, 0),
                   UpperArm_R=(-40, 0, 22), LowerArm_R=(-110, 0, 0),
                   UpperArm_L=(-40, 0, -22), LowerArm_L=(-110, 0, 0),
                   UpperLeg_R=(-6, 0, 10), UpperLeg_L=(-6, 0, -10),
                   LowerLeg_R=(16, 0, 0), LowerLeg_L=(16, 0, 0), hips=(0, 0, -0.1))
    return (Clip("boss_attack", 0.8).at(0, stand()).at(0.22, raise_).at(0.38, smash)
            .at(0.5, smash).at(0.8, stance))


def victory():
    # A spring into the air with both fists up, a soft landing, and the arms held high in a V
    # until the next level: it ends on its own pose rather than looping back to the first. Held
    # still, and short: the hit zones on a cheering enemy's hands come to rest within a second
    # and a half of the lose screen, and stay so (a physics proxy that rests and then moves again
    # is re-filed by the broadphase, which allocates).
    ready = stand(Spine=(8, 0, 0), Head=(-5, 0, 0),
                  UpperArm_R=(10, 0, 30), UpperArm_L=(10, 0, -30),
                  LowerArm_R=(-70, 0, 0), LowerArm_L=(-70, 0, 0),
                  UpperLeg_R=(-30, 0, 2), LowerLeg_R=(55, 0, 0), Foot_R=(-25, 0, 0),
                  UpperLeg_L=(-30, 0, -2), LowerLeg_L=(55, 0, 0), Foot_L=(-25, 0, 0))
    up = pose(lift=0.07, Head=(-18, 0, 0), UpperArm_R=(0, 0, 155), UpperArm_L=(0, 0, -155),
              LowerArm_R=(-15, 0, 0), LowerArm_L=(-15, 0, 0),
              Foot_R=(25, 0, 0), Foot_L=(25, 0, 0))
    land = pose(lift=0, Spine=(4, 0, 0), Head=(-10, 0, 0),
                UpperArm_R=(0, 0, 140), UpperArm_L=(0, 0, -140),
                LowerArm_R=(-35, 0, 0), LowerArm_L=(-35, 0, 0),
                UpperLeg_R=(-18, 0, 3), LowerLeg_R=(32, 0, 0), Foot_R=(-14, 0, 0),
                UpperLeg_L=(-18, 0, -3), LowerLeg_L=(32, 0, 0), Foot_L=(-14, 0, 0))
    return (Clip("victory", 0.8).at(0, stand()).at(0.16, ready).at(0.34, up).at(0.52, land)
            .at(0.8, arms_high()))


def arms_high():
    """The victory's last pose."""
    return pose(lift=0, Spine=(-4, 0, 0), Chest=(-4, 0, 0), Head=(-14, 0, 0),
                UpperArm_R=(0, 0, 148), UpperArm_L=(0, 0, -148),
                LowerArm_R=(-22, 0, 0), LowerArm_L=(-22, 0, 0),
                UpperLeg_R=(0, 0, 6), UpperLeg_L=(0, 0, -6))


def cheer():
    # The other cheer an enemy may pick: a fist pumped twice, then held high, the other hand
    # clenched at the side.
    return (Clip("cheer", 0.8).at(0, stand()).at(0.16, fist(False)).at(0.3, fist(True))
            .at(0.44, fist(False)).at(0.58, fist(True)).at(0.8, fist(True)))


def fist(high):
    """The cheer's fist, pumped (`high` False) or held up."""
    return stand(Spine=(-3, 6, 0), Chest=(-4, 8, 0), Head=(-12, -6, 0),
                 UpperArm_R=(0, 0, 165 if high else 120), LowerArm_R=(-15 if high else -70, 0, 0),
                 UpperArm_L=(-15, 0, -14), LowerArm_L=(-75, 0, 0),
                 UpperLeg_R=(-6, 0, 5), UpperLeg_L=(4, 0, -6))


def jump():
    # Crouch while waiting to hop, spring, then a long jumper's leap held until landing: the
    # leading knee up, the trailing leg folded, both arms reaching forward over the gap.
    crouch = pose(lift=0, Hips=(10, 0, 0), Spine=(20, 0, 0), Head=(-15, 0, 0),
                  UpperLeg_R=(-60, 0, 2), LowerLeg_R=(95, 0, 0), Foot_R=(-30, 0, 0),
                  UpperLeg_L=(-60, 0, -2), LowerLeg_L=(95, 0, 0), Foot_L=(-30, 0, 0),
                  UpperArm_R=(45, 0, 8), UpperArm_L=(45, 0, -8),
                  LowerArm_R=(-20, 0, 0), LowerArm_L=(-20, 0, 0))
    spring = pose(lift=0, Spine=(5, 0, 0),
                  UpperLeg_R=(-5, 0, 2), LowerLeg_R=(5, 0, 0), Foot_R=(25, 0, 0),
                  UpperLeg_L=(-5, 0, -2), LowerLeg_L=(5, 0, 0), Foot_L=(25, 0, 0),
                  UpperArm_R=(-140, 0, 10), UpperArm_L=(-140, 0, -10),
                  LowerArm_R=(-10, 0, 0), LowerArm_L=(-10, 0, 0))
    tuck = pose(hips=(0, 0.1, 0), Spine=(12, 0, 0), Head=(-10, 0, 0),
                UpperLeg_R=(-80, 0, 4), LowerLeg_R=(105, 0, 0), Foot_R=(10, 0, 0),
                UpperLeg_L=(-35, 0, -4), LowerLeg_L=(95, 0, 0), Foot_L=(15, 0, 0),
                UpperArm_R=(-125, 0, 12), UpperArm_L=(-125, 0, -12),
                LowerArm_R=(-30, 0, 0), LowerArm_L=(-30, 0, 0))
    leap = pose(hips=(0, 0.06, 0), Spine=(10, 0, 0), Head=(-12, 0, 0),
                UpperLeg_R=(-70, 0, 4), LowerLeg_R=(85, 0, 0), Foot_R=(5, 0, 0),
                UpperLeg_L=(10, 0, -4), LowerLeg_L=(80, 0, 0), Foot_L=(25, 0, 0),
                UpperArm_R=(-95, 0, 12), UpperArm_L=(-95, 0, -12),
                LowerArm_R=(-25, 0, 0), LowerArm_L=(-25, 0, 0), Hand_R=(-10, 0, 0),
                Hand_L=(-10, 0, 0))
    return (Clip("jump", 1.0).at(0, stand()).at(0.35, crouch).at(0.5, spring).at(0.7, tuck)
            .at(1.0, leap))


def stunned():
    # Dizzy after a hit: the head circles, the body sways against it, knees soft.
    def wobble(head_x, head_z, chest_z, hips_z):
        return pose(lift=0, Hips=(0, 0, hips_z), Chest=(8, 0, chest_z),
                    Head=(head_x, 0, head_z),
                    UpperArm_R=(5, 0, 4), UpperArm_L=(5, 0, -4),
                    LowerArm_R=(-10, 0, 0), LowerArm_L=(-10, 0, 0),
                    UpperLeg_R=(-10, 0, 3), LowerLeg_R=(20, 0, 0),
                    UpperLeg_L=(-10, 0, -3), LowerLeg_L=(20, 0, 0))
    a, b = wobble(12, 18, -8, 4), wobble(22, 0, 0, 0)
    c, d = wobble(12, -18, 8, -4), wobble(4, 0, 0, 0)
    return Clip("stunned", 1.5, loop=True).at(0, a).at(0.375, b).at(0.75, c).at(1.125, d).at(1.5, a)


def hand_hit():
    # The right hand is struck: flung back, then drawn in to the chest (stunned follows).
    flung = stand(Chest=(-5, 25, 0), Head=(10, 20, 0),
                  UpperArm_R=(50, 0, 50), LowerArm_R=(-20, 0, 0), Hand_R=(40, 0, 0),
                  UpperLeg_R=(15, 0, 2), hips=(0, 0, -0.03))
    nursing = stand(Spine=(6, 0, 0), Chest=(15, 10, 0), Head=(20, 15, 0),
                    UpperArm_R=(-25, 0, 15), LowerArm_R=(-100, -50, 0), Hand_R=(0, 0, 20),
                    UpperArm_L=(-25, 0, -10), LowerArm_L=(-80, 50, 0),
                    UpperLeg_R=(-8, 0, 2), UpperLeg_L=(-8, 0, -2),
                    LowerLeg_R=(14, 0, 0), LowerLeg_L=(14, 0, 0))
    return Clip("hand_hit", 0.5).at(0, stand()).at(0.08, flung).at(0.3, nursing).at(0.5, nursing)


def idle_tied():
    # Wrists bound in front, head bowed, shifting nervously and glancing about.
    def bound(head_y, head_z, chest_z, fore_y):
        return pose(lift=0, Spine=(6, 0, 0), Chest=(5, 0, chest_z), Head=(20, head_y, head_z),
                    UpperArm_R=(-12, 0, -4), UpperArm_L=(-12, 0, 4),
                    LowerArm_R=(-55, -fore_y, 0), LowerArm_L=(-55, fore_y, 0),
                    UpperLeg_R=(0, 0, -2), UpperLeg_L=(0, 0, 2),
                    LowerLeg_R=(5, 0, 0), LowerLeg_L=(5, 0, 0))
    rest = bound(0, 0, 0, 45)
    return (Clip("idle_tied", 2.4, loop=True).at(0, rest).at(0.6, bound(-15, 5, 3, 38))
            .at(1.2, bound(0, 0, -2, 45)).at(1.8, bound(15, -4, 2, 40)).at(2.4, rest))


CLIPS = [idle, run, throw_right, throw_left, damaged, die, attack, boss_attack, victory, cheer,
         jump, stunned, hand_hit, idle_tied]

# ---- Output ----------------------------------------------------------------------------------


def number(x):
    x = round(float(x), 4)
    return str(int(x)) if x == int(x) else repr(x)


def dumps(value, indent=0):
    """JSON with one key or key row per line: short arrays stay on one line."""
    pad = "  " * indent
    if isinstance(value, dict):
        items = [f'{pad}  {json.dumps(k)}: {dumps(v, indent + 1).lstrip()}' for k, v in value.items()]
        return pad + "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if all(not isinstance(v, (dict, list)) for v in value):
            return pad + "[" + ", ".join(dumps(v) for v in value) + "]"
        inner = [dumps(v, indent + 1) for v in value]
        return pad + "[\n" + ",\n".join(inner) + "\n" + pad + "]"
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, (int, float)):
        return number(value)
    return json.dumps(value)


def outputs():
    files = {os.path.join("content", "templates", "rigs", "stick_figure.json"): rig()}
    for make in CLIPS:
        clip = make()
        files[os.path.join("content", "clips", clip.name + ".json")] = clip.json()
    return {name: dumps(value) + "\n" for name, value in files.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    args = parser.parse_args()
    stale = []
    for name, text in outputs().items():
        full = os.path.join(ROOT, name)
        if args.check:
            try:
                with open(full, encoding="utf-8") as f:
                    if f.read() != text:
                        stale.append(name)
            except OSError:
                stale.append(name)
            continue
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
    if stale:
        print("out of date (run tools/make_clips.py):", *stale, sep="\n  ", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
