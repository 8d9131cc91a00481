#!/usr/bin/env python3
"""Writes scenes/characters.assets.json: the jointed figures people are built
from (templates for eng::Rig), their moves (animation clips with curves) and
the animator controllers that play them, plus the clips that move doors and
gates. Run it after changing a move: python3 tools/characters.py"""
import os

from asset_file import write_assets

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'scenes', 'characters.assets.json')

HIP_Y = 0.92
JOINTS = ['Hips', 'Spine', 'Neck', 'ShoulderL', 'ElbowL', 'ShoulderR', 'ElbowR', 'HipL', 'KneeL', 'HipR', 'KneeR']

# --- Figures ----------------------------------------------------------------------------------


def figure(name, long_hair=False, skirt=False):
    objs = []
    nid = [0]

    def add(n, parent, pos, scale=None, shape=None, mat=None, rot=None):
        nid[0] += 1
        o = {'id': nid[0], 'name': n}
        if parent:
            o['parent'] = parent
        o['position'] = pos
        if rot:
            o['rotation'] = rot
        if scale:
            o['scale'] = scale
        if shape:
            o['components'] = [{'type': 'MeshRenderer', 'fields': {'shape': shape, 'materials': [mat]}}]
        objs.append(o)
        return nid[0]

    root = add(name, None, [0, 0, 0])
    hips = add('Hips', root, [0, HIP_Y, 0])
    add('Pelvis', hips, [0, 0, 0], [0.34, 0.16, 0.2], 'Box', 'RigBottom')
    if skirt:
        add('Skirt', hips, [0, -0.08, 0], [0.44, 0.14, 0.32], 'Cylinder', 'RigBottom')
    spine = add('Spine', hips, [0, 0.06, 0])
    add('Chest', spine, [0, 0.26, 0], [0.4, 0.48, 0.22], 'Box', 'RigTop')
    neck = add('Neck', spine, [0, 0.52, 0])
    add('Head', neck, [0, 0.2, 0], [0.36, 0.4, 0.36], 'Sphere', 'RigSkin')
    add('Hair', neck, [0, 0.3, -0.02], [0.39, 0.24, 0.39], 'Sphere', 'RigHair')
    if long_hair:
        add('HairBack', neck, [0, 0.12, -0.15], [0.34, 0.42, 0.1], 'Box', 'RigHair')
    add('EyeL', neck, [-0.075, 0.22, 0.165], [0.05, 0.06, 0.03], 'Sphere', 'RigEyes')
    add('EyeR', neck, [0.075, 0.22, 0.165], [0.05, 0.06, 0.03], 'Sphere', 'RigEyes')
    for side, sx in (('L', -1), ('R', 1)):
        sh = add('Shoulder' + side, spine, [0.26 * sx, 0.46, 0])
        add('UpperArm' + side, sh, [0, -0.14, 0], [0.11, 0.15, 0.11], 'Capsule', 'RigTop')
        el = add('Elbow' + side, sh, [0, -0.28, 0])
        add('Forearm' + side, el, [0, -0.13, 0], [0.095, 0.13, 0.095], 'Capsule', 'RigSkin')
        add('Hand' + side, el, [0, -0.28, 0], [0.1, 0.1, 0.1], 'Sphere', 'RigSkin')
    for side, sx in (('L', -1), ('R', 1)):
        hp = add('Hip' + side, hips, [0.1 * sx, -0.04, 0])
        add('Thigh' + side, hp, [0, -0.21, 0], [0.15, 0.22, 0.15], 'Capsule', 'RigBottom')
        kn = add('Knee' + side, hp, [0, -0.42, 0])
        add('Shin' + side, kn, [0, -0.2, 0], [0.12, 0.2, 0.12], 'Capsule', 'RigBottom')
        add('Foot' + side, kn, [0, -0.42, 0.05], [0.12, 0.08, 0.24], 'Box', 'RigShoes')
    return {'type': 'Template', 'name': name, 'objects': objs}


# --- Moves ------------------------------------------------------------------------------------
# A move is {joint: [(t, (x, y, z)), ...]} of local Euler degrees, plus "Hips@" for the hips'
# height. Joints a move leaves out stand at rest (a base-layer move keys every joint).

REST = {j: [(0, (0, 0, 0))] for j in JOINTS}
REST['Hips@'] = [(0, HIP_Y)]


def full(move):
    m = dict(REST)
    m.update(move)
    return m


def mirror(keys):
    return [(t, (x, -y, -z)) for t, (x, y, z) in keys]


def clip(name, length, move, loop=True, full_body=True):
    m = full(move) if full_body else move
    curves = []
    for joint in JOINTS + ['Hips@']:
        if joint not in m:
            continue
        keys = m[joint]
        if joint == 'Hips@':
            curves.append({'path': 'Hips', 'property': 'position',
                           'keys': [{'t': t, 'v': [0, y, 0]} for t, y in keys]})
        else:
            curves.append({'path': joint, 'property': 'rotation',
                           'keys': [{'t': t, 'v': list(v)} for t, v in keys]})
    fields = {'length': length, 'curves': curves}
    if loop:
        fields['wrapMode'] = 'Loop'
    return {'type': 'AnimationClip', 'name': name, 'fields': fields}


def cyc(length, values):
    """Values spread evenly over a loop of `length` seconds (the first repeats at the end)."""
    n = len(values)
    return [(round(length * i / n, 4), v) for i, v in enumerate(values)] + [(length, values[0])]


def swing(length, amp, phase=0.0, bias=0.0, axis=0):
    """A sine-like swing of one axis: four keys a cycle."""
    vals = []
    for i in range(8):
        import math
        a = bias + amp * math.sin(2 * math.pi * (i / 8 + phase))
        v = [0.0, 0.0, 0.0]
        v[axis] = round(a, 2)
        vals.append(tuple(v))
    return cyc(length, vals)


def walk(length, hip, knee, arm, elbow, bob, lean):
    import math
    def knee_keys(phase):
        vals = []
        for i in range(8):
            s = math.sin(2 * math.pi * (i / 8 + phase))
            vals.append((round(5 + max(0.0, s) * knee, 2), 0, 0))
        return cyc(length, vals)
    return {
        'HipL': swing(length, hip, 0.0), 'HipR': swing(length, hip, 0.5),
        'KneeL': knee_keys(0.25), 'KneeR': knee_keys(0.75),
        'ShoulderL': [(t, (x, 0, -4)) for t, (x, _, _) in swing(length, arm, 0.5)],
        'ShoulderR': [(t, (x, 0, 4)) for t, (x, _, _) in swing(length, arm, 0.0)],
        'ElbowL': [(0, (elbow, 0, 0))], 'ElbowR': [(0, (elbow, 0, 0))],
        'Spine': [(0, (lean, 0, 0))],
        'Hips@': cyc(length, [HIP_Y, HIP_Y + bob, HIP_Y, HIP_Y + bob]),
    }


def reverse(move, length):
    return {j: sorted([(round(length - t, 4), v) for t, v in keys]) for j, keys in move.items()}


def strafe(length, side):
    s = -1 if side == 'L' else 1
    return {
        'HipL': swing(length, 14, 0.0, axis=2), 'HipR': swing(length, 14, 0.0, axis=2),
        'KneeL': swing(length, 10, 0.25, 12), 'KneeR': swing(length, 10, 0.75, 12),
        'Spine': [(0, (3, 12 * s, 0))],
        'ShoulderL': [(0, (0, 0, -6))], 'ShoulderR': [(0, (0, 0, 6))],
        'ElbowL': [(0, (-15, 0, 0))], 'ElbowR': [(0, (-15, 0, 0))],
        'Hips@': cyc(length, [HIP_Y, HIP_Y + 0.02, HIP_Y, HIP_Y + 0.02]),
    }


def pose(keys_by_joint, t_mid, length, hold=False):
    """Rest -> pose at t_mid -> rest at the end (or held with hold)."""
    m = {}
    for j, v in keys_by_joint.items():
        if j == 'Hips@':
            m[j] = [(0, HIP_Y), (t_mid, v)] + ([] if hold else [(length, HIP_Y)])
        else:
            m[j] = [(0, (0, 0, 0)), (t_mid, v)] + ([] if hold else [(length, (0, 0, 0))])
    return m


MOVES = [
    ('Idle', 2.0, {
        'Spine': [(0, (0, 0, 0)), (1, (2.5, 0, 0)), (2, (0, 0, 0))],
        'Neck': [(0, (0, 0, 0)), (1, (-2, 6, 0)), (2, (0, 0, 0))],
        'ShoulderL': [(0, (0, 0, -5)), (1, (3, 0, -7)), (2, (0, 0, -5))],
        'ShoulderR': [(0, (0, 0, 5)), (1, (3, 0, 7)), (2, (0, 0, 5))],
        'ElbowL': [(0, (-10, 0, 0))], 'ElbowR': [(0, (-10, 0, 0))],
        'Hips@': [(0, HIP_Y), (1, HIP_Y - 0.008), (2, HIP_Y)]}, True),
    ('Walk', 1.0, walk(1.0, 26, 45, 22, -15, 0.025, 4), True),
    ('WalkBack', 1.0, reverse(walk(1.0, 20, 35, 15, -15, 0.02, -2), 1.0), True),
    ('WalkLeft', 1.0, strafe(1.0, 'L'), True),
    ('WalkRight', 1.0, strafe(1.0, 'R'), True),
    ('Run', 0.7, walk(0.7, 45, 85, 40, -80, 0.05, 12), True),
    ('Sit', 1.0, {
        'HipL': [(0, (-88, 0, -4))], 'HipR': [(0, (-88, 0, 4))],
        'KneeL': [(0, (88, 0, 0))], 'KneeR': [(0, (88, 0, 0))],
        'ShoulderL': [(0, (-50, 0, -6))], 'ShoulderR': [(0, (-50, 0, 6))],
        'ElbowL': [(0, (-35, 0, 0))], 'ElbowR': [(0, (-35, 0, 0))],
        'Spine': [(0, (0, 0, -2)), (0.5, (0, 0, 2)), (1, (0, 0, -2))],
        'Hips@': [(0, 0.5)]}, True),
    ('Pick', 1.2, pose({'Spine': (65, 0, 0), 'Neck': (-15, 0, 0), 'HipL': (-45, 0, 0), 'HipR': (-45, 0, 0),
                        'KneeL': (75, 0, 0), 'KneeR': (75, 0, 0), 'ShoulderL': (-70, 0, -5),
                        'ShoulderR': (-70, 0, 5), 'ElbowL': (-10, 0, 0), 'ElbowR': (-10, 0, 0), 'Hips@': 0.74},
                       0.55, 1.2), False),
    ('Place', 1.2, pose({'Spine': (60, 0, 0), 'Neck': (-15, 0, 0), 'HipL': (-40, 0, 0), 'HipR': (-40, 0, 0),
                         'KneeL': (70, 0, 0), 'KneeR': (70, 0, 0), 'ShoulderL': (-80, 0, -5),
                         'ShoulderR': (-80, 0, 5), 'ElbowL': (-5, 0, 0), 'ElbowR': (-5, 0, 0), 'Hips@': 0.76},
                        0.6, 1.2), False),
    ('Squat', 1.2, pose({'HipL': (-85, 0, -8), 'HipR': (-85, 0, 8), 'KneeL': (110, 0, 0), 'KneeR': (110, 0, 0),
                         'Spine': (25, 0, 0), 'ShoulderL': (-90, 0, 0), 'ShoulderR': (-90, 0, 0),
                         'Hips@': 0.58}, 0.6, 1.2), False),
    ('Press', 1.0, {
        'ShoulderL': [(0, (0, 0, -165)), (0.5, (0, 0, -75)), (1, (0, 0, -165))],
        'ShoulderR': [(0, (0, 0, 165)), (0.5, (0, 0, 75)), (1, (0, 0, 165))],
        'ElbowL': [(0, (0, 0, 0)), (0.5, (0, 0, 95)), (1, (0, 0, 0))],
        'ElbowR': [(0, (0, 0, 0)), (0.5, (0, 0, -95)), (1, (0, 0, 0))]}, False),
    ('Curl', 1.0, {
        'ShoulderL': [(0, (-8, 0, -5))], 'ShoulderR': [(0, (-8, 0, 5))],
        'ElbowL': [(0, (0, 0, 0)), (0.5, (-130, 0, 0)), (1, (0, 0, 0))],
        'ElbowR': [(0, (0, 0, 0)), (0.5, (-130, 0, 0)), (1, (0, 0, 0))]}, False),
    ('Jack', 0.8, {
        'ShoulderL': [(0, (0, 0, -10)), (0.4, (0, 0, -165)), (0.8, (0, 0, -10))],
        'ShoulderR': [(0, (0, 0, 10)), (0.4, (0, 0, 165)), (0.8, (0, 0, 10))],
        'HipL': [(0, (0, 0, 0)), (0.4, (0, 0, -22)), (0.8, (0, 0, 0))],
        'HipR': [(0, (0, 0, 0)), (0.4, (0, 0, 22)), (0.8, (0, 0, 0))],
        'Hips@': [(0, HIP_Y), (0.2, HIP_Y + 0.08), (0.4, HIP_Y), (0.6, HIP_Y + 0.08), (0.8, HIP_Y)]}, False),
    ('HoldUp', 1.0, {
        'ShoulderL': [(0, (0, 0, -170)), (0.5, (0, 0, -164)), (1, (0, 0, -170))],
        'ShoulderR': [(0, (0, 0, 170)), (0.5, (0, 0, 164)), (1, (0, 0, 170))],
        'KneeL': [(0, (15, 0, 0))], 'KneeR': [(0, (15, 0, 0))],
        'HipL': [(0, (-10, 0, 0))], 'HipR': [(0, (-10, 0, 0))], 'Hips@': [(0, HIP_Y - 0.03)]}, True),
    ('Situps', 1.2, {
        'Hips': [(0, (-90, 0, 0))], 'Hips@': [(0, 0.2)],
        'Spine': [(0, (0, 0, 0)), (0.6, (75, 0, 0)), (1.2, (0, 0, 0))],
        'HipL': [(0, (-50, 0, 0))], 'HipR': [(0, (-50, 0, 0))],
        'KneeL': [(0, (90, 0, 0))], 'KneeR': [(0, (90, 0, 0))],
        'ShoulderL': [(0, (-150, 0, -20))], 'ShoulderR': [(0, (-150, 0, 20))],
        'ElbowL': [(0, (-120, 0, 0))], 'ElbowR': [(0, (-120, 0, 0))]}, True),
    ('Pushups', 1.0, {
        'Hips': [(0, (80, 0, 0))], 'Hips@': [(0, 0.52), (0.5, 0.3), (1, 0.52)],
        'ShoulderL': [(0, (-80, 0, -10)), (0.5, (-40, 0, -25)), (1, (-80, 0, -10))],
        'ShoulderR': [(0, (-80, 0, 10)), (0.5, (-40, 0, 25)), (1, (-80, 0, 10))],
        'ElbowL': [(0, (0, 0, 0)), (0.5, (-80, 0, 0)), (1, (0, 0, 0))],
        'ElbowR': [(0, (0, 0, 0)), (0.5, (-80, 0, 0)), (1, (0, 0, 0))]}, True),
    ('ArmCircles', 1.0, {
        'ShoulderL': cyc(1.0, [(0, 0, -90), (-90, 0, -90), (-180, 0, -90), (-270, 0, -90)]),
        'ShoulderR': cyc(1.0, [(0, 0, 90), (-90, 0, 90), (-180, 0, 90), (-270, 0, 90)])}, True),
    ('Crawl', 1.2, {
        'Hips': [(0, (88, 0, 0))], 'Hips@': [(0, 0.2)],
        'ShoulderL': cyc(1.2, [(-150, 0, -15), (-120, 0, -25)]),
        'ShoulderR': cyc(1.2, [(-120, 0, 25), (-150, 0, 15)]),
        'KneeL': cyc(1.2, [(10, 0, 0), (60, 0, 0)]), 'KneeR': cyc(1.2, [(60, 0, 0), (10, 0, 0)])}, True),
    ('YogaTree', 2.0, {
        'ShoulderL': [(0, (0, 0, -172))], 'ShoulderR': [(0, (0, 0, 172))],
        'HipR': [(0, (-35, 0, 55))], 'KneeR': [(0, (125, 0, 0))],
        'Spine': [(0, (0, 0, -2)), (1, (0, 0, 2)), (2, (0, 0, -2))]}, True),
    ('YogaWarrior', 2.0, {
        'HipL': [(0, (-60, 0, -5))], 'KneeL': [(0, (65, 0, 0))], 'HipR': [(0, (35, 0, 5))],
        'ShoulderL': [(0, (0, 0, -90))], 'ShoulderR': [(0, (0, 0, 90))], 'Spine': [(0, (0, 20, 0))],
        'Neck': [(0, (0, -25, 0))], 'Hips@': [(0, HIP_Y - 0.16), (1, HIP_Y - 0.19), (2, HIP_Y - 0.16)]}, True),
    ('Dance', 1.0, {
        'Hips': cyc(1.0, [(0, 0, 8), (0, 10, 0), (0, 0, -8), (0, -10, 0)]),
        'Hips@': cyc(1.0, [HIP_Y - 0.06, HIP_Y, HIP_Y - 0.06, HIP_Y]),
        'KneeL': cyc(1.0, [(30, 0, 0), (10, 0, 0)]), 'KneeR': cyc(1.0, [(10, 0, 0), (30, 0, 0)]),
        'HipL': cyc(1.0, [(-20, 0, 0), (-5, 0, 0)]), 'HipR': cyc(1.0, [(-5, 0, 0), (-20, 0, 0)]),
        'ShoulderL': cyc(1.0, [(-10, 0, -150), (-10, 0, -40)]),
        'ShoulderR': cyc(1.0, [(-10, 0, 40), (-10, 0, 150)]),
        'ElbowL': cyc(1.0, [(-20, 0, 0), (-70, 0, 0)]), 'ElbowR': cyc(1.0, [(-70, 0, 0), (-20, 0, 0)]),
        'Neck': cyc(1.0, [(0, 0, 8), (0, 0, -8)])}, True),
    ('Talk', 2.0, {
        'ShoulderR': [(0, (-15, 0, 8)), (0.5, (-45, 0, 15)), (1.0, (-25, 0, 8)), (1.5, (-50, 0, 12)), (2, (-15, 0, 8))],
        'ElbowR': [(0, (-40, 0, 0)), (0.5, (-85, 0, 0)), (1.0, (-50, 0, 0)), (1.5, (-90, 0, 0)), (2, (-40, 0, 0))],
        'ShoulderL': [(0, (0, 0, -6))], 'ElbowL': [(0, (-12, 0, 0))],
        'Neck': [(0, (0, 0, 0)), (0.7, (-4, 10, 0)), (1.4, (2, -8, 0)), (2, (0, 0, 0))]}, True),
    ('Scan', 1.2, {
        'ShoulderR': [(0, (-75, 0, 5))], 'ElbowR': [(0, (-20, 0, 0))],
        'Spine': [(0, (8, -15, 0)), (0.6, (8, 15, 0)), (1.2, (8, -15, 0))],
        'Neck': [(0, (10, 0, 0))]}, False),
    ('Point', 2.0, pose({'ShoulderR': (-20, 0, 105), 'ElbowR': (-10, 0, 0), 'Spine': (0, -15, 0),
                         'Neck': (0, -20, 0)}, 0.5, 2.0), False),
    ('Cheer', 1.2, {
        'ShoulderL': [(0, (0, 0, -160)), (0.6, (0, 0, -140)), (1.2, (0, 0, -160))],
        'ShoulderR': [(0, (0, 0, 160)), (0.6, (0, 0, 140)), (1.2, (0, 0, 160))],
        'Hips@': [(0, HIP_Y), (0.3, HIP_Y + 0.12), (0.6, HIP_Y), (0.9, HIP_Y + 0.12), (1.2, HIP_Y)]}, False),
    ('Crouch', 1.0, {'HipL': [(0, (-70, 0, -6))], 'HipR': [(0, (-70, 0, 6))], 'KneeL': [(0, (100, 0, 0))],
                     'KneeR': [(0, (100, 0, 0))], 'Spine': [(0, (30, 0, 0))], 'ShoulderL': [(0, (-30, 0, -6))],
                     'ShoulderR': [(0, (-30, 0, 6))], 'ElbowL': [(0, (-40, 0, 0))], 'ElbowR': [(0, (-40, 0, 0))],
                     'Hips@': [(0, 0.62), (0.5, 0.6), (1, 0.62)]}, True),
    ('Swim', 1.4, {
        'Hips': [(0, (80, 0, 0))], 'Hips@': [(0, 0.5), (0.7, 0.55), (1.4, 0.5)],
        'ShoulderL': cyc(1.4, [(-180, 0, -10), (-270, 0, -10), (-360, 0, -10), (-450, 0, -10)]),
        'ShoulderR': cyc(1.4, [(-360, 0, 10), (-450, 0, 10), (-180, 0, 10), (-270, 0, 10)]),
        'HipL': swing(1.4, 15, 0.0), 'HipR': swing(1.4, 15, 0.5)}, True),
    ('Guard', 1.0, {
        'ShoulderL': [(0, (-60, 0, -10))], 'ShoulderR': [(0, (-55, 0, 10))],
        'ElbowL': [(0, (-110, 0, 0))], 'ElbowR': [(0, (-115, 0, 0))],
        'HipL': [(0, (-20, 0, -5))], 'HipR': [(0, (15, 0, 5))],
        'KneeL': [(0, (25, 0, 0))], 'KneeR': [(0, (20, 0, 0))], 'Spine': [(0, (8, 20, 0))],
        'Hips@': cyc(1.0, [HIP_Y - 0.06, HIP_Y - 0.04])}, True),
    ('DoubleHooks', 0.8, {
        'ShoulderR': [(0, (-55, 0, 10)), (0.2, (-85, 0, 70)), (0.35, (-55, 0, 10))],
        'ElbowR': [(0, (-115, 0, 0)), (0.2, (-60, 0, 0)), (0.35, (-115, 0, 0))],
        'ShoulderL': [(0, (-60, 0, -10)), (0.35, (-60, 0, -10)), (0.55, (-85, 0, -70)), (0.8, (-60, 0, -10))],
        'ElbowL': [(0, (-110, 0, 0)), (0.35, (-110, 0, 0)), (0.55, (-60, 0, 0)), (0.8, (-110, 0, 0))],
        'Spine': [(0, (8, 20, 0)), (0.2, (8, -25, 0)), (0.55, (8, 30, 0)), (0.8, (8, 20, 0))],
        'KneeL': [(0, (25, 0, 0))], 'KneeR': [(0, (20, 0, 0))], 'Hips@': [(0, HIP_Y - 0.06)]}, False),
    ('ElbowRound', 0.7, {
        'ShoulderL': [(0, (-60, 0, -10)), (0.3, (-90, 0, -85)), (0.7, (-60, 0, -10))],
        'ElbowL': [(0, (-110, 0, 0)), (0.3, (-140, 0, 0)), (0.7, (-110, 0, 0))],
        'Spine': [(0, (8, 20, 0)), (0.3, (8, 50, 0)), (0.7, (8, 20, 0))],
        'ShoulderR': [(0, (-55, 0, 10))], 'ElbowR': [(0, (-115, 0, 0))],
        'KneeL': [(0, (25, 0, 0))], 'KneeR': [(0, (20, 0, 0))], 'Hips@': [(0, HIP_Y - 0.06)]}, False),
    ('BackKick', 0.9, {
        'HipR': [(0, (15, 0, 5)), (0.3, (85, 0, 5)), (0.6, (15, 0, 5))],
        'KneeR': [(0, (20, 0, 0)), (0.15, (90, 0, 0)), (0.3, (5, 0, 0)), (0.6, (20, 0, 0))],
        'Spine': [(0, (8, 20, 0)), (0.3, (40, 0, 0)), (0.9, (8, 20, 0))],
        'ShoulderL': [(0, (-60, 0, -10))], 'ShoulderR': [(0, (-55, 0, 10))],
        'ElbowL': [(0, (-110, 0, 0))], 'ElbowR': [(0, (-115, 0, 0))],
        'KneeL': [(0, (25, 0, 0))], 'Hips@': [(0, HIP_Y - 0.06)]}, False),
    ('Punch', 0.6, {
        'ShoulderR': [(0, (-55, 0, 10)), (0.2, (-90, 0, 5)), (0.6, (-55, 0, 10))],
        'ElbowR': [(0, (-115, 0, 0)), (0.2, (0, 0, 0)), (0.6, (-115, 0, 0))],
        'ShoulderL': [(0, (-60, 0, -10))], 'ElbowL': [(0, (-110, 0, 0))],
        'Spine': [(0, (8, 20, 0)), (0.2, (12, -20, 0)), (0.6, (8, 20, 0))]}, False),
    ('Hit', 0.5, pose({'Spine': (-22, 0, 6), 'Neck': (-20, 0, 0), 'ShoulderL': (20, 0, -30),
                       'ShoulderR': (20, 0, 30)}, 0.12, 0.5), False),
    # A blow landing: the head snaps back, the body recoils and ducks behind raised arms, and
    # comes back (a short one-shot, so a fight's next blow can start it again).
    ('Flinch', 0.45, {
        'Neck': [(0, (0, 0, 0)), (0.07, (-30, -12, 0)), (0.2, (-16, -6, 0)), (0.45, (0, 0, 0))],
        'Spine': [(0, (0, 0, 0)), (0.08, (-20, 14, 4)), (0.22, (-10, 6, 2)), (0.45, (0, 0, 0))],
        'Hips': [(0, (0, 0, 0)), (0.1, (-6, 0, 0)), (0.45, (0, 0, 0))],
        'ShoulderL': [(0, (0, 0, -5)), (0.1, (-75, 0, -20)), (0.3, (-60, 0, -15)), (0.45, (0, 0, -5))],
        'ShoulderR': [(0, (0, 0, 5)), (0.1, (-75, 0, 20)), (0.3, (-60, 0, 15)), (0.45, (0, 0, 5))],
        'ElbowL': [(0, (-10, 0, 0)), (0.1, (-115, 0, 0)), (0.3, (-100, 0, 0)), (0.45, (-10, 0, 0))],
        'ElbowR': [(0, (-10, 0, 0)), (0.1, (-115, 0, 0)), (0.3, (-100, 0, 0)), (0.45, (-10, 0, 0))],
        'HipL': [(0, (0, 0, 0)), (0.1, (-14, 0, 0)), (0.45, (0, 0, 0))],
        'HipR': [(0, (0, 0, 0)), (0.1, (-14, 0, 0)), (0.45, (0, 0, 0))],
        'KneeL': [(0, (0, 0, 0)), (0.1, (24, 0, 0)), (0.45, (0, 0, 0))],
        'KneeR': [(0, (0, 0, 0)), (0.1, (24, 0, 0)), (0.45, (0, 0, 0))],
        'Hips@': [(0, HIP_Y), (0.1, HIP_Y - 0.05), (0.45, HIP_Y)]}, False),
    ('KnockOut', 1.5, {
        'Hips': [(0, (0, 0, 0)), (1.0, (-85, 0, 0))],
        'Hips@': [(0, HIP_Y), (1.0, 0.22)],
        'ShoulderL': [(0, (0, 0, -10)), (1.0, (-20, 0, -70))],
        'ShoulderR': [(0, (0, 0, 10)), (1.0, (-20, 0, 70))],
        'Neck': [(0, (0, 0, 0)), (1.0, (-25, 20, 0))],
        'KneeL': [(0, (0, 0, 0)), (1.0, (20, 0, 0))]}, False),
]


# --- Doors, gates, flags ----------------------------------------------------------------------
# Their layers add to where the object stands in the level (rest), so one clip serves every door.

def part_clip(name, length, path, prop, keys, loop=False):
    fields = {'length': length, 'curves': [{'path': path, 'property': prop,
                                            'keys': [{'t': t, 'v': list(v)} for t, v in keys]}]}
    if loop:
        fields['wrapMode'] = 'Loop'
    return {'type': 'AnimationClip', 'name': name, 'fields': fields}


def hinge(name, width, swing=-90, back=False):
    """A door of `width` turning about its left edge (the object's origin is its middle)."""
    import math
    pos, rot = [], []
    steps = [0, 0.15, 0.3, 0.45, 0.6, 0.75, 0.9, 1.0]
    for i, t in enumerate(steps):
        f = t if not back else 1 - t
        f = f * f * (3 - 2 * f)  # eased
        phi = math.radians(swing * f)
        ex, ez = -width / 2, 0.0
        rx = ex * math.cos(phi) + ez * math.sin(phi)
        rz = -ex * math.sin(phi) + ez * math.cos(phi)
        pos.append({'t': t, 'v': [round(ex - rx, 4), 0, round(ez - rz, 4)]})
        rot.append({'t': t, 'v': [0, round(swing * f, 3), 0]})
    return {'type': 'AnimationClip', 'name': name, 'fields': {'length': 1.0, 'curves': [
        {'path': '', 'property': 'position', 'keys': pos}, {'path': '', 'property': 'rotation', 'keys': rot}]}}


DOOR_WIDTHS = [1.2, 1.6, 2.4, 3, 4, 6]

PART_CLIPS = [hinge(f'DoorOpen{w}', w) for w in DOOR_WIDTHS] + [hinge(f'DoorClose{w}', w, back=True) for w in DOOR_WIDTHS] + [
    part_clip('DoorStill', 1.0, '', 'rotation', [(0, (0, 0, 0))]),
    part_clip('GateRise', 1.5, '', 'position', [(0, (0, 0, 0)), (1.5, (0, 3.6, 0))]),
    part_clip('GateLower', 1.5, '', 'position', [(0, (0, 3.6, 0)), (1.5, (0, 0, 0))]),
    part_clip('GateStill', 1.0, '', 'position', [(0, (0, 0, 0))]),
    part_clip('BeamStill', 1.0, 'GateBeam', 'rotation', [(0, (0, 0, 0))]),
    part_clip('BeamRise', 1.2, 'GateBeam', 'position', [(0, (0, 0, 0)), (1.2, (0, 2.2, 0))]),
    part_clip('BeamLower', 1.2, 'GateBeam', 'position', [(0, (0, 2.2, 0)), (1.2, (0, 0, 0))]),
    part_clip('DrawerSlide', 1.0, '', 'position', [(0, (0, 0, 0)), (1.0, (0, 0, 1.2))]),
    part_clip('DoorFall', 0.8, '', 'rotation', [(0, (0, 0, 0)), (0.6, (-88, 0, 0)), (0.7, (-84, 0, 0)), (0.8, (-90, 0, 0))]),
    part_clip('FlagWave', 1.6, '', 'rotation', [(0, (0, -12, 0)), (0.4, (0, 0, 3)), (0.8, (0, 12, 0)), (1.2, (0, 0, -3)), (1.6, (0, -12, 0))], True),
]


def trig(name):
    return {'name': name, 'type': 'Trigger'}


def door_controller(name, opens, closes, open_clip, close_clip, still_clip, ints=()):
    """A trigger in `opens` opens the door from shut; one in `closes` shuts it. An integer of `ints` at 1
    opens it into a state of its own, which that integer back at 0 shuts (so a door opened by a trigger
    does not shut because some integer stands at 0)."""
    params = [trig(t) for t in sorted(set(opens + closes))] + [{'name': i, 'type': 'Int'} for i in ints]
    states = [{'name': 'Closed', 'clip': still_clip}, {'name': 'Open', 'clip': open_clip}]
    states.append({'name': 'Shut', 'clip': close_clip})
    held = [f'Open{i}' for i in ints]
    states += [{'name': h, 'clip': open_clip} for h in held]
    tr = [{'from': f, 'to': 'Open', 'conditions': [{'parameter': t, 'mode': 'If'}]} for t in opens
          for f in ('Closed', 'Shut')]
    tr += [{'from': f, 'to': h, 'conditions': [{'parameter': i, 'mode': 'Equals', 'threshold': 1}]}
           for i, h in zip(ints, held) for f in ('Closed', 'Shut')]
    tr += [{'from': f, 'to': 'Shut', 'conditions': [{'parameter': t, 'mode': 'If'}]} for t in closes for f in ['Open'] + held]
    tr += [{'from': h, 'to': 'Shut', 'conditions': [{'parameter': i, 'mode': 'Equals', 'threshold': 0}]}
           for i, h in zip(ints, held)]
    return {'type': 'AnimatorController', 'name': name, 'fields': {
        'parameters': params,
        'layers': [{'name': 'Base Layer', 'blending': 'Additive', 'defaultState': 'Closed',
                    'states': states, 'transitions': tr}]}}


# --- People -----------------------------------------------------------------------------------

def locomotion(name, px, py):
    return {'name': name, 'loop': True, 'blendX': px, 'blendY': py, 'motions': [
        {'clip': 'Idle', 'x': 0, 'y': 0}, {'clip': 'Walk', 'x': 0, 'y': 1}, {'clip': 'WalkBack', 'x': 0, 'y': -1},
        {'clip': 'WalkLeft', 'x': -1, 'y': 0}, {'clip': 'WalkRight', 'x': 1, 'y': 0}]}


# Moves a trigger starts on people; each plays once (loops keep going until another move).
PERSON_MOVES = [
    # trigger, state, clip, loop
    ('talk', 'Talk', 'Talk', True), ('notalk', 'Idle', None, False),
    ('Idle', 'Idle', None, False), ('idle', 'Idle', None, False), ('idle2', 'Cheer', 'Cheer', False),
    ('ex', 'Bend', 'Pick', False), ('ex1', 'Squat', 'Squat', False), ('ex2', 'Press', 'Press', False),
    ('ex3', 'Curl', 'Curl', False), ('ex4', 'Jack', 'Jack', False),
    ('gym1', 'Gym1', 'Press', False), ('gym2', 'Gym2', 'Squat', False), ('gym3', 'Gym3', 'Curl', False),
    ('gym4', 'Gym4', 'Jack', False), ('gym5', 'Gym5', 'HoldUp', True),
    ('situps', 'Situps', 'Situps', True), ('push', 'Pushups', 'Pushups', True),
    ('circle', 'ArmCircles', 'ArmCircles', True), ('Belly', 'Crawl', 'Crawl', True),
    ('yoga', 'YogaTree', 'YogaTree', True), ('yoga1', 'YogaWarrior', 'YogaWarrior', True),
    ('pick', 'Pick', 'Pick', False), ('scan', 'Scan', 'Scan', False), ('a', 'Point', 'Point', False),
    ('dance', 'Dance', 'Dance', True), ('attack', 'Punch', 'Punch', False), ('hit', 'Hit', 'Hit', False),
    ('boy', 'Cheer', 'Cheer', False), ('girl', 'Cheer', 'Cheer', False),
    ('Run', 'Jog', 'Run', True), ('Walk', 'Idle', None, False), ('Sit', 'Sit', 'Sit', True),
    ('carin', 'Sit', 'Sit', True),
    ('damage', 'Hit', 'Hit', False), ('hurt', 'Hit', 'Hit', False), ('hamla', 'Punch', 'Punch', False),
    ('flinch', 'Flinch', 'Flinch', False),
    ('crouch', 'Crouch', 'Crouch', True), ('nocrouch', 'Idle', None, False),
    ('swim', 'Swim', 'Swim', True), ('swimoff', 'Idle', None, False),
    ('jmp', 'Cheer', 'Cheer', False), ('done', 'Idle', None, False),
]


def person_controller(name, base_states, base_params, base_transitions, layers_before_action=0, dance=True):
    params = list(base_params)
    states = list(base_states)
    tr = list(base_transitions)
    names = {s['name'] for s in states}
    for trigger, state, clipname, loop in PERSON_MOVES:
        if not dance and trigger == 'dance':
            continue
        params.append(trig(trigger))
        if clipname and state not in names:
            names.add(state)
            states.append({'name': state, 'clip': clipname, 'loop': loop})
        tr.append({'from': 'Any', 'to': state, 'duration': 0.15, 'fixedDuration': True,
                   'conditions': [{'parameter': trigger, 'mode': 'If'}]})
    for s in states:
        if s['name'] not in ('Idle', 'Move') and not s.get('loop') and 'clip' in s:
            tr.append({'from': s['name'], 'to': base_states[0]['name'], 'hasExitTime': True, 'exitTime': 1,
                       'duration': 0.25, 'fixedDuration': True})
    seen = set()
    uniq = []
    for p in params:
        if p['name'] not in seen:
            seen.add(p['name'])
            uniq.append(p)
    layers = [{'name': 'Base Layer', 'defaultState': base_states[0]['name'], 'states': states, 'transitions': tr}]
    for i in range(layers_before_action):
        layers.append({'name': f'Layer{i + 1}', 'weight': 1, 'states': []})
    return {'type': 'AnimatorController', 'name': name, 'fields': {'parameters': uniq, 'layers': layers}}


def player_controller():
    params = [{'name': 'inputH', 'type': 'Float'}, {'name': 'inputV', 'type': 'Float'},
              {'name': 'run', 'type': 'Bool'}, {'name': 'Turn', 'type': 'Float'},
              {'name': 'SkateForward', 'type': 'Float'}, {'name': 'ForwardVelocity', 'type': 'Float'},
              {'name': 'Brake', 'type': 'Bool'}, {'name': 'x', 'type': 'Float'}, {'name': 'y', 'type': 'Float'}]
    base = [locomotion('Move', 'inputH', 'inputV'), {'name': 'Idle', 'clip': 'Idle', 'loop': True},
            {'name': 'idle', 'clip': 'Idle', 'loop': True},
            {'name': 'Running', 'clip': 'Run', 'loop': True}] + fight_moves()
    tr = [{'from': 'Move', 'to': 'Running', 'duration': 0.15, 'fixedDuration': True,
           'conditions': [{'parameter': 'run', 'mode': 'If'}, {'parameter': 'inputV', 'mode': 'Greater', 'threshold': 0.1}]},
          {'from': 'Running', 'to': 'Move', 'duration': 0.2, 'fixedDuration': True,
           'conditions': [{'parameter': 'run', 'mode': 'IfNot'}]},
          {'from': 'Running', 'to': 'Move', 'duration': 0.2, 'fixedDuration': True,
           'conditions': [{'parameter': 'inputV', 'mode': 'Less', 'threshold': 0.1}]},
          {'from': 'Idle', 'to': 'Move', 'hasExitTime': True, 'exitTime': 1, 'duration': 0.2, 'fixedDuration': True},
          {'from': 'idle', 'to': 'Move', 'hasExitTime': True, 'exitTime': 1, 'duration': 0.2, 'fixedDuration': True}]
    c = person_controller('PlayerMoves', base, params, tr, layers_before_action=4)
    # The action layer: moves a checkpoint plays over the legs' locomotion.
    c['fields']['layers'].append({'name': 'Action', 'weight': 1, 'defaultState': 'None', 'states': [
        {'name': 'None'}, {'name': 'Pick', 'clip': 'Pick'}, {'name': 'Place', 'clip': 'Place'},
        {'name': 'Sit', 'clip': 'Sit', 'loop': True}, {'name': 'Dance', 'clip': 'Dance', 'loop': True},
        {'name': 'dan', 'clip': 'Dance', 'loop': True},
        {'name': 'Talk', 'clip': 'Talk'},
        # Knocked out over whatever the legs were doing, and down for good.
        {'name': 'KB_KO_Head', 'clip': 'KnockOut'}], 'transitions': [
        {'from': 'Pick', 'to': 'None', 'hasExitTime': True, 'exitTime': 1, 'duration': 0.2, 'fixedDuration': True},
        {'from': 'Place', 'to': 'None', 'hasExitTime': True, 'exitTime': 1, 'duration': 0.2, 'fixedDuration': True},
        {'from': 'Talk', 'to': 'None', 'hasExitTime': True, 'exitTime': 1, 'duration': 0.2, 'fixedDuration': True}]})
    return c


def npc_controller():
    params = [{'name': 'x', 'type': 'Float'}, {'name': 'y', 'type': 'Float'}]
    # Faster than a brisk walk (a chaser, a hurrying watcher) a person runs: from the walk at
    # 1.2 m/s ahead to the full run at 3 m/s, played at the run's own pace.
    running = {'name': 'Running', 'loop': True, 'blendX': 'y', 'motions': [
        {'clip': 'Run', 'x': 3.0}, {'clip': 'Walk', 'x': 1.2}]}
    base = [locomotion('Move', 'x', 'y'), {'name': 'Idle', 'clip': 'Idle', 'loop': True}, running]
    tr = [{'from': 'Idle', 'to': 'Move', 'hasExitTime': True, 'exitTime': 1, 'duration': 0.2, 'fixedDuration': True},
          {'from': 'Move', 'to': 'Running', 'duration': 0.25, 'fixedDuration': True,
           'conditions': [{'parameter': 'y', 'mode': 'Greater', 'threshold': 2.2}]},
          {'from': 'Running', 'to': 'Move', 'duration': 0.25, 'fixedDuration': True,
           'conditions': [{'parameter': 'y', 'mode': 'Less', 'threshold': 1.8}]}]
    return person_controller('PersonMoves', base, params, tr)


def fight_moves():
    """The player's fight moves and the events the fight's combo runs on (the fight, on
    another object, receives them)."""
    return [{'name': 'KB_p_DoubleHooks', 'clip': 'DoubleHooks', 'events': [
                {'time': 0.1, 'op': 'ComboPossible'}, {'time': 0.2, 'op': 'attacktrig'}, {'time': 0.25, 'op': 'efect'},
                {'time': 0.4, 'op': 'attacktrigoff'}, {'time': 0.6, 'op': 'combo'}, {'time': 0.78, 'op': 'comboreset'}]},
            {'name': 'KB_m_ElbowRound_L', 'clip': 'ElbowRound', 'events': [
                {'time': 0.1, 'op': 'ComboPossible'}, {'time': 0.2, 'op': 'attacktrig'}, {'time': 0.25, 'op': 'efect'},
                {'time': 0.35, 'op': 'attacktrigoff'}, {'time': 0.5, 'op': 'combo'}, {'time': 0.68, 'op': 'comboreset'}]},
            {'name': 'KB_m_BackKick_R', 'clip': 'BackKick', 'events': [
                {'time': 0.25, 'op': 'attacktrig'}, {'time': 0.3, 'op': 'efect'}, {'time': 0.45, 'op': 'attacktrigoff'},
                {'time': 0.88, 'op': 'comboreset'}]}]


# --- Story moves ------------------------------------------------------------------------------
# The one-off moves the levels' story moments start on people (and the player): a blast, a fright,
# a selfie, pushing a cell door, a slip on a banana, pushing a ball, opening a gift. Each is a
# trigger (or the bool "pushball") on PersonMoves and PlayerMoves.

STORY_CLIPS = [
    ('Blasted', 1.6, {
        'Spine': [(0, (0, 0, 0)), (0.15, (-30, 0, 0)), (0.8, (-22, 0, 0)), (1.6, (0, 0, 0))],
        'Neck': [(0, (0, 0, 0)), (0.15, (-25, 0, 0)), (1.6, (0, 0, 0))],
        'ShoulderL': [(0, (0, 0, -5)), (0.15, (-40, 0, -110)), (0.9, (-30, 0, -90)), (1.6, (0, 0, -5))],
        'ShoulderR': [(0, (0, 0, 5)), (0.15, (-40, 0, 110)), (0.9, (-30, 0, 90)), (1.6, (0, 0, 5))],
        'ElbowL': [(0, (-10, 0, 0)), (0.15, (-60, 0, 0)), (1.6, (-10, 0, 0))],
        'ElbowR': [(0, (-10, 0, 0)), (0.15, (-60, 0, 0)), (1.6, (-10, 0, 0))],
        'HipL': [(0, (0, 0, 0)), (0.15, (-25, 0, 0)), (1.6, (0, 0, 0))],
        'KneeL': [(0, (0, 0, 0)), (0.15, (40, 0, 0)), (1.6, (0, 0, 0))],
        'Hips@': [(0, HIP_Y), (0.15, HIP_Y + 0.12), (0.4, HIP_Y - 0.08), (1.6, HIP_Y)]}, False),
    ('Scared', 1.2, {
        'Spine': [(0, (0, 0, 0)), (0.15, (-18, 0, 0)), (1.2, (0, 0, 0))],
        'Neck': [(0, (0, 0, 0)), (0.15, (-15, 12, 0)), (1.2, (0, 0, 0))],
        'ShoulderL': [(0, (0, 0, -5)), (0.15, (-130, 0, -20)), (0.9, (-125, 0, -20)), (1.2, (0, 0, -5))],
        'ShoulderR': [(0, (0, 0, 5)), (0.15, (-130, 0, 20)), (0.9, (-125, 0, 20)), (1.2, (0, 0, 5))],
        'ElbowL': [(0, (-10, 0, 0)), (0.15, (-110, 0, 0)), (1.2, (-10, 0, 0))],
        'ElbowR': [(0, (-10, 0, 0)), (0.15, (-110, 0, 0)), (1.2, (-10, 0, 0))],
        'KneeL': [(0, (0, 0, 0)), (0.15, (25, 0, 0)), (1.2, (0, 0, 0))],
        'KneeR': [(0, (0, 0, 0)), (0.15, (25, 0, 0)), (1.2, (0, 0, 0))],
        'Hips@': [(0, HIP_Y), (0.1, HIP_Y + 0.1), (0.3, HIP_Y - 0.05), (1.2, HIP_Y)]}, False),
    ('Selfie', 2.0, {
        'ShoulderR': [(0, (-150, 0, 15)), (1.0, (-145, 0, 20)), (2.0, (-150, 0, 15))],
        'ElbowR': [(0, (-25, 0, 0))],
        'ShoulderL': [(0, (-40, 0, -30))], 'ElbowL': [(0, (-120, 0, 0))],
        'Neck': [(0, (-10, 0, 12)), (1.0, (-12, 0, 16)), (2.0, (-10, 0, 12))],
        'Hips': [(0, (0, 0, 4))], 'Spine': [(0, (-4, 0, -3))]}, True),
    ('PushOpen', 1.4, {
        'Spine': [(0, (0, 0, 0)), (0.5, (20, 0, 0)), (1.4, (0, 0, 0))],
        'ShoulderL': [(0, (0, 0, -5)), (0.3, (-85, 0, -5)), (1.0, (-85, 0, -5)), (1.4, (0, 0, -5))],
        'ShoulderR': [(0, (0, 0, 5)), (0.3, (-85, 0, 5)), (1.0, (-85, 0, 5)), (1.4, (0, 0, 5))],
        'ElbowL': [(0, (-10, 0, 0)), (0.3, (-70, 0, 0)), (0.7, (-5, 0, 0)), (1.4, (-10, 0, 0))],
        'ElbowR': [(0, (-10, 0, 0)), (0.3, (-70, 0, 0)), (0.7, (-5, 0, 0)), (1.4, (-10, 0, 0))],
        'HipR': [(0, (0, 0, 0)), (0.5, (25, 0, 0)), (1.4, (0, 0, 0))],
        'HipL': [(0, (0, 0, 0)), (0.5, (-30, 0, 0)), (1.4, (0, 0, 0))],
        'KneeL': [(0, (0, 0, 0)), (0.5, (30, 0, 0)), (1.4, (0, 0, 0))]}, False),
    ('Slip', 2.4, {
        'HipL': [(0, (0, 0, 0)), (0.25, (-80, 0, 0)), (1.6, (-70, 0, 0)), (2.4, (0, 0, 0))],
        'HipR': [(0, (0, 0, 0)), (0.25, (-65, 0, 0)), (1.6, (-60, 0, 0)), (2.4, (0, 0, 0))],
        'Hips': [(0, (0, 0, 0)), (0.35, (-55, 0, 0)), (1.6, (-55, 0, 0)), (2.4, (0, 0, 0))],
        'Spine': [(0, (0, 0, 0)), (0.35, (-20, 0, 0)), (1.6, (-10, 0, 0)), (2.4, (0, 0, 0))],
        'ShoulderL': [(0, (0, 0, -5)), (0.2, (-60, 0, -120)), (0.6, (-20, 0, -60)), (2.4, (0, 0, -5))],
        'ShoulderR': [(0, (0, 0, 5)), (0.2, (-60, 0, 120)), (0.6, (-20, 0, 60)), (2.4, (0, 0, 5))],
        'Hips@': [(0, HIP_Y), (0.1, HIP_Y + 0.08), (0.4, 0.3), (1.6, 0.3), (2.4, HIP_Y)]}, False),
    ('PushBall', 1.0, dict(walk(1.0, 22, 40, 0, -15, 0.02, 22), **{
        'ShoulderL': [(0, (-70, 0, -8))], 'ShoulderR': [(0, (-70, 0, 8))],
        'ElbowL': [(0, (-25, 0, 0))], 'ElbowR': [(0, (-25, 0, 0))]}), True),
    ('OpenGift', 1.6, pose({'Spine': (30, 0, 0), 'Neck': (-10, 0, 0), 'ShoulderL': (-120, 0, -15),
                            'ShoulderR': (-120, 0, 15), 'ElbowL': (-30, 0, 0), 'ElbowR': (-30, 0, 0),
                            'KneeL': (15, 0, 0), 'KneeR': (15, 0, 0)}, 0.8, 1.6), False),
]
MOVES += STORY_CLIPS

# trigger, state, clip, loops (as PERSON_MOVES)
PERSON_MOVES += [
    ('blast', 'Blasted', 'Blasted', False), ('scare', 'Scared', 'Scared', False),
    ('texton', 'Selfie', 'Selfie', True), ('textoff', 'Idle', None, False),
    ('openjail', 'PushOpen', 'PushOpen', False), ('bana', 'Slip', 'Slip', False),
    ('open', 'OpenGift', 'OpenGift', False),
]


def with_story_moves(c):
    """The pushing of a ball while the bool "pushball" holds, and the state "HumanoidIdle" (a walker
    that stops stands)."""
    f = c['fields']
    if not any(p['name'] == 'pushball' for p in f['parameters']):
        f['parameters'].append({'name': 'pushball', 'type': 'Bool'})
    base = f['layers'][0]
    back = base['defaultState']
    have = {st['name'] for st in base['states']}
    for st in ({'name': 'PushBall', 'clip': 'PushBall', 'loop': True}, {'name': 'HumanoidIdle', 'clip': 'Idle', 'loop': True}):
        if st['name'] not in have:
            base['states'].append(st)
    base['transitions'].append({'from': 'Any', 'to': 'PushBall', 'duration': 0.2, 'fixedDuration': True,
                                'conditions': [{'parameter': 'pushball', 'mode': 'If'}]})
    base['transitions'].append({'from': 'PushBall', 'to': back, 'duration': 0.2, 'fixedDuration': True,
                                'conditions': [{'parameter': 'pushball', 'mode': 'IfNot'}]})
    return c


# --- Materials --------------------------------------------------------------------------------

def mat(name, rgb):
    return {'type': 'Material', 'name': name, 'fields': {'color': list(rgb) + [1]}}


MATERIALS = [
    mat('RigSkin', (0.93, 0.76, 0.62)), mat('RigHair', (0.25, 0.16, 0.1)), mat('RigTop', (0.3, 0.5, 0.8)),
    mat('RigBottom', (0.2, 0.22, 0.3)), mat('RigShoes', (0.15, 0.15, 0.15)), mat('RigEyes', (0.08, 0.08, 0.1)),
    # People's looks (skin tones, hair, clothes).
    mat('SkinLight', (0.96, 0.8, 0.68)), mat('SkinTan', (0.82, 0.62, 0.45)), mat('SkinBrown', (0.6, 0.42, 0.3)),
    mat('SkinDark', (0.42, 0.28, 0.2)),
    mat('HairBlack', (0.08, 0.07, 0.07)), mat('HairBrown', (0.35, 0.2, 0.1)), mat('HairBlond', (0.85, 0.7, 0.35)),
    mat('HairGrey', (0.7, 0.7, 0.72)), mat('HairRed', (0.6, 0.22, 0.1)),
    mat('ClothRed', (0.8, 0.2, 0.2)), mat('ClothBlue', (0.2, 0.35, 0.75)), mat('ClothGreen', (0.25, 0.6, 0.3)),
    mat('ClothYellow', (0.9, 0.75, 0.2)), mat('ClothWhite', (0.92, 0.92, 0.9)), mat('ClothBlack', (0.12, 0.12, 0.14)),
    mat('ClothPurple', (0.5, 0.3, 0.65)), mat('ClothOrange', (0.92, 0.5, 0.15)), mat('ClothNavy', (0.12, 0.16, 0.35)),
    mat('ClothKhaki', (0.6, 0.55, 0.4)), mat('ClothGrey', (0.5, 0.5, 0.52)), mat('ClothPink', (0.9, 0.5, 0.65)),
    mat('Denim', (0.25, 0.35, 0.55)), mat('ShoeBrown', (0.35, 0.22, 0.12)), mat('ShoeWhite', (0.9, 0.9, 0.9)),
]


def main():
    assets = list(MATERIALS)
    for n, kw in (('BoyFigure', {}), ('GirlFigure', {'long_hair': True, 'skirt': True}),
                  ('ManFigure', {}), ('WomanFigure', {'long_hair': True, 'skirt': True}),
                  ('LongHairFigure', {'long_hair': True})):
        assets.append(figure(n, **kw))
    for name, length, move, loop in MOVES:
        assets.append(clip(name, length, move, loop))
    assets += PART_CLIPS
    assets.append(with_story_moves(player_controller()))
    assets.append(with_story_moves(npc_controller()))
    for w in DOOR_WIDTHS:
        # "Door": opened by open, khulja, free or door/MainDoor 1; shut by close or door 0.
        assets.append(door_controller(f'Door{w}', ['open', 'khulja', 'free', 'carin'], ['close'], f'DoorOpen{w}',
                                      f'DoorClose{w}', 'DoorStill', ints=['door', 'MainDoor']))
        # "OneWayDoor": every trigger opens it (the levels that open a door with "close").
        assets.append(door_controller(f'OneWayDoor{w}', ['close', 'open', 'free'], [], f'DoorOpen{w}',
                                      f'DoorClose{w}', 'DoorStill'))
    assets.append(door_controller('FallingDoor', ['open', 'close'], [], 'DoorFall', 'DoorStill', 'DoorStill'))
    assets.append(door_controller('RollerGate', ['open'], ['close'], 'GateRise', 'GateLower', 'GateStill', ints=['door']))
    assets.append(door_controller('BarrierGate', ['open'], ['close'], 'BeamRise', 'BeamLower', 'BeamStill', ints=['door']))
    assets.append(door_controller('Drawer', ['close', 'open'], [], 'DrawerSlide', 'GateStill', 'GateStill'))
    assets.append({'type': 'AnimatorController', 'name': 'FlagFlutter', 'fields': {'layers': [
        {'blending': 'Additive', 'states': [{'name': 'Wave', 'clip': 'FlagWave', 'loop': True}]}]}})
    write_assets(OUT, assets)


if __name__ == '__main__':
    main()
