#!/usr/bin/env python3
"""Writes the small test levels of the scenario tests (levels_test/*.json).

Each level is a row of bare stages 10 m wide and 15 m deep along +Z, 20.5 m apart, at height 0.
Positions of enemies, hostages and obstacles are given relative to their stage's centre; the
player stands 4.5 m behind the centre of stage 0. Re-run after editing: python3 make_levels.py
"""
import json
import os

STAGE_SPACING = 20.5
FIRST_CENTRE = 4.5
START_BEHIND = 4.5
EXIT_AHEAD = 6.5


def stage_start(k):
    """Stage k's standing point (local). After the first, where the hop's 95 % point lands."""
    if k == 0:
        return [0, 0, -START_BEHIND]
    centre = FIRST_CENTRE + STAGE_SPACING * k
    exit_z = FIRST_CENTRE + STAGE_SPACING * (k - 1) + EXIT_AHEAD
    landing_z = centre - START_BEHIND
    start_z = exit_z + (landing_z - exit_z) / 0.95
    start_y = (0 - 0.0025 * 0 - 0.475) / 0.9025
    return [0, round(start_y, 4), round(start_z - centre, 4)]


def nested(template, name, position, fields=None, component=None):
    node = {"template": template, "name": name, "position": position}
    if fields:
        node["overrides"] = {".": {"components": {component: fields}}}
    return node


def enemy(name, x, z, **fields):
    fields.setdefault("speedMove", 0)
    return nested("templates/opponents/enemy.json", name, [x, 0, z], fields, "EnemyController")


def boss(name, x, z, **fields):
    fields.setdefault("speedMove", 0)
    return nested("templates/opponents/boss.json", name, [x, 0, z], fields, "EnemyController")


def hostage(name, x, z):
    return nested("templates/opponents/hostage.json", name, [x, 0, z])


def drum(name, x, z):
    return nested("templates/opponents/drum.json", name, [x, 0, z])


def ball(name, x, z):
    return nested("templates/opponents/ball.json", name, [x, 0, z])


def stage(k, enemies=(), hostages=(), obstacles=(), limit=0, floor_scale=(1.0, 1, 1.5)):
    base = f"Blocks/Stage {k}"
    return {
        "name": f"Stage {k}",
        "position": [0, 0, FIRST_CENTRE + STAGE_SPACING * k],
        "components": [{"type": "BlockController", "fields": {
            "trsEnemy": f"{base}/Enemies", "trsHostages": f"{base}/Hostages",
            "trsObstacles": f"{base}/Obstacles",
            "arrPoint": [f"{base}/Points/Start", f"{base}/Points/Exit"], "limitShoot": limit}}],
        "children": [
            {"name": "Floor", "scale": list(floor_scale), "components": [
                {"type": "MeshRenderer", "fields": {"mesh": "plane", "material": "floor"}},
                {"type": "NavigationSurface", "fields": {"buildOnStart": False}}]},
            {"name": "Enemies", "children": list(enemies)},
            {"name": "Hostages", "children": list(hostages)},
            {"name": "Obstacles", "children": list(obstacles)},
            {"name": "Points", "children": [
                {"name": "Start", "position": stage_start(k)},
                {"name": "Exit", "position": [0, 0, EXIT_AHEAD]}]},
        ],
    }


def level(name, stages, player_overrides=None):
    player = {"template": "templates/shooting/player.json", "name": "Player", "position": [0, 0, 0]}
    if player_overrides:
        player["overrides"] = player_overrides
    return {"version": 1, "root": {
        "name": name,
        "components": [{"type": "LevelController", "fields": {
            "playerController": "Player", "trsBlock": "Blocks"}}],
        "children": [player, {"name": "Blocks", "children": stages}]}}


# The benchmark's disc: the shipped one, flying for half a minute so that discs stay in the air.
SLOW_DISC = {"version": 1, "root": {
    "template": "templates/shooting/disc.json", "name": "Disc",
    "overrides": {".": {"components": {"BulletController": {"f_SpeedMove": 30}}}}}}


LEVELS = {
    # Two stages and nobody on them: aiming, throwing, shot counting and the move between stages
    # without anyone running at the player.
    "quiet": level("Quiet", [stage(0), stage(1, limit=3)]),
    # A full win: one enemy, then two under a limit of 2, then a boss under a limit of 3 that
    # takes two throws (a disc through it hits the chest and up to both hands: 4 at most).
    "three_stages": level("Three Stages", [
        stage(0, enemies=[enemy("Grunt", 0, 2)]),
        stage(1, enemies=[enemy("Left", -1.5, 2), enemy("Right", 1.5, 2)], limit=2),
        stage(2, enemies=[boss("Boss", 0, 2, hP=7, damageChest=2, damageHand=1)], limit=3),
    ]),
    # A hostage beside an enemy.
    "hostage_beside": level("Hostage Beside", [
        stage(0, enemies=[enemy("Grunt", -2, 2)], hostages=[hostage("Hostage", 2, 2)]),
    ]),
    # The boss stage allows one shot: a hit that leaves the boss alive loses.
    "boss_last_shot": level("Boss Last Shot", [
        stage(0, enemies=[enemy("Grunt", 0, 2)]),
        stage(1, enemies=[boss("Boss", 0, 2, hP=6, damageChest=2, damageHand=1)], limit=1),
    ]),
    # The boss stage allows one shot, and one disc through the boss kills him (chest 2 and a hand
    # 1): its first hit zone leaves him alive, the next one kills him, and that wins.
    "boss_last_disc": level("Boss Last Disc", [
        stage(0, enemies=[enemy("Grunt", 0, 2)]),
        stage(1, enemies=[boss("Boss", 0, 2, hP=3, damageChest=2, damageHand=1)], limit=1),
    ]),
    # Two shots for a boss far off that takes two discs: both are in the air before the first
    # one hits, so the first hit comes with the shots used up and the second disc still flying.
    "boss_two_discs": level("Boss Two Discs", [
        stage(0, enemies=[enemy("Grunt", 0, 2)]),
        stage(1, enemies=[boss("Boss", 0, 6, hP=6, damageChest=2, damageHand=1)], limit=2),
    ]),
    # A drum with a hostage and an enemy in its radius, and an enemy far off.
    "drum_hostage": level("Drum Hostage", [
        stage(0, enemies=[enemy("Near", -1.2, 0.8), enemy("Far", 0, 6)],
              hostages=[hostage("Hostage", 1.2, 0.8)], obstacles=[drum("Drum", 0, 0)]),
    ]),
    # A drum with two enemies in its radius and one exactly at it; no hostage.
    "drum_enemies": level("Drum Enemies", [
        stage(0, enemies=[enemy("Left", -1.2, 0.8), enemy("Right", 1.2, 0.8),
                          enemy("Far", 0, 6)], obstacles=[drum("Drum", 0, 0)]),
    ]),
    # Authoring mistakes the level checks refuse: an ordinary enemy with hit points, a stage
    # without a floor, a stage with one path point.
    "bad_authoring": {"version": 1, "root": {
        **level("Bad Authoring", [
            stage(0, enemies=[enemy("Tough Grunt", 0, 2, hP=1)]),
            {"name": "Bare Stage", "components": [{"type": "BlockController", "fields": {
                "arrPoint": ["Blocks/Bare Stage"]}}]},
        ])["root"]}},
    # The benchmark's busy stage: a wide floor, ten enemies running in from far off, a swinging
    # ball, and slow discs.
    "busy_stage": level("Busy Stage", [
        stage(0, enemies=[enemy(f"Runner {i}", -9 + 2 * i, 18 + (i % 3), speedMove=1.0)
                          for i in range(10)],
              obstacles=[ball("Ball", 3, 2)], floor_scale=(2.0, 1, 4.5)),
    ], player_overrides={".": {"components": {"BezierCurve": {
        "disc": "levels_test/slow_disc.json"}}}}),
    # An enemy that runs at the player.
    "chaser": level("Chaser", [
        stage(0, enemies=[enemy("Runner", 0, 0, speedMove=2.5)]),
    ]),
}


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "levels_test")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "slow_disc.json"), "w") as f:
        json.dump(SLOW_DISC, f, indent=1)
        f.write("\n")
    for name, data in LEVELS.items():
        with open(os.path.join(out, name + ".json"), "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
