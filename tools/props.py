#!/usr/bin/env python3
"""Writes scenes/props.assets.json: the animals (a small four-legged figure for
eng::Rig, with its moves), and the clips and controllers that move the props
and machines of the levels: the cannon's aim and jet, the pickups, the ATM,
the fuel pump, the gym lights, the flag of the flag ceremony, the broom, the
doors that swing about a side or along z. Run it after changing a move:
python3 tools/props.py"""
import math
import os

from asset_file import write_assets

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, 'scenes', 'props.assets.json')


def r(v):
    return [round(x, 4) for x in v]


def clip(name, length, curves, loop=False):
    """curves: {path: {property: [(t, (x, y, z)), ...]}}"""
    out = []
    for path, props in curves.items():
        for prop, keys in props.items():
            out.append({'path': path, 'property': prop, 'keys': [{'t': round(t, 4), 'v': r(v)} for t, v in keys]})
    fields = {'length': length, 'curves': out}
    if loop:
        fields['wrapMode'] = 'Loop'
    return {'type': 'AnimationClip', 'name': name, 'fields': fields}


def cyc(length, values):
    """Values spread evenly over a loop of `length` seconds (the first repeats at the end)."""
    n = len(values)
    return [(length * i / n, v) for i, v in enumerate(values)] + [(length, values[0])]


def sine(length, amp, phase=0.0, bias=(0, 0, 0), axis=0, steps=8):
    vals = []
    for i in range(steps):
        v = list(bias)
        v[axis] += amp * math.sin(2 * math.pi * (i / steps + phase))
        vals.append(tuple(v))
    return cyc(length, vals)


def spin(length, axis=1, turns=1):
    """A full turn in quarter steps (neighbouring keys must be under 180 degrees apart)."""
    keys = []
    n = 4 * turns
    for i in range(n + 1):
        v = [0, 0, 0]
        v[axis] = 90 * i
        keys.append((length * i / n, tuple(v)))
    return keys


def hold(v):
    return [(0, v)]


def trig(name):
    return {'name': name, 'type': 'Trigger'}


def boolean(name):
    return {'name': name, 'type': 'Bool'}


def controller(name, params, states, transitions, default=None, blending='Override'):
    layer = {'name': 'Base Layer', 'blending': blending, 'states': states, 'transitions': transitions}
    if default:
        layer['defaultState'] = default
    return {'type': 'AnimatorController', 'name': name, 'fields': {'parameters': params, 'layers': [layer]}}


def on(trigger, to, frm='Any', duration=0.15):
    return {'from': frm, 'to': to, 'duration': duration, 'fixedDuration': True,
            'conditions': [{'parameter': trigger, 'mode': 'If'}]}


def after(frm, to, duration=0.2):
    return {'from': frm, 'to': to, 'hasExitTime': True, 'exitTime': 1, 'duration': duration, 'fixedDuration': True}


def mat(name, rgb, emission=None):
    f = {'color': list(rgb) + [1]}
    if emission:
        f['emission'] = list(emission) + [1]
    return {'type': 'Material', 'name': name, 'fields': f}


# --- Four-legged figures --------------------------------------------------------------------------
# Joints (plain transforms the moves turn), forward +z, left -x:
#
#   <Figure>                 feet on the object's origin
#     Torso (0, hip, 0)      TorsoMesh
#       Neck                 Head, Snout, Nose, EyeL, EyeR, EarL, EarR; Jaw -> JawMesh
#       LegFL, LegFR         front legs (a leg swings forward with a negative x turn)
#       LegBL, LegBR         back legs
#       Tail                 TailMesh (wags with y, rises with a negative x turn)
#
# Parts take the rig's materials: RigTop the coat, RigHair ears and tail, RigSkin the snout.

QUAD_JOINTS = ['Torso', 'Neck', 'Jaw', 'LegFL', 'LegFR', 'LegBL', 'LegBR', 'Tail']


def quadruped(name, hip=0.42, length=0.8, width=0.34, leg=0.1, head=0.3, pointy_ears=False, tail_len=0.32):
    objs = []
    nid = [0]

    def add(n, parent, pos, scale=None, shape=None, m=None, rot=None):
        nid[0] += 1
        o = {'id': nid[0], 'name': n}
        if parent:
            o['parent'] = parent
        o['position'] = r(pos)
        if rot:
            o['rotation'] = rot
        if scale:
            o['scale'] = r(scale)
        if shape:
            o['components'] = [{'type': 'MeshRenderer', 'fields': {'shape': shape, 'materials': [m]}}]
        objs.append(o)
        return nid[0]

    root = add(name, None, [0, 0, 0])
    torso = add('Torso', root, [0, hip, 0])
    add('TorsoMesh', torso, [0, 0.04, 0], [width, width * 0.9, length], 'Box', 'RigTop')
    neck = add('Neck', torso, [0, width * 0.45, length * 0.45])
    add('Head', neck, [0, head * 0.45, head * 0.25], [head, head * 0.9, head], 'Sphere', 'RigTop')
    add('Snout', neck, [0, head * 0.33, head * 0.72], [head * 0.5, head * 0.35, head * 0.5], 'Box', 'RigSkin')
    add('Nose', neck, [0, head * 0.42, head * 0.98], [head * 0.18, head * 0.14, head * 0.1], 'Sphere', 'RigEyes')
    jaw = add('Jaw', neck, [0, head * 0.18, head * 0.5])
    add('JawMesh', jaw, [0, 0, head * 0.22], [head * 0.42, head * 0.1, head * 0.45], 'Box', 'RigSkin')
    for side, sx in (('L', -1), ('R', 1)):
        add('Eye' + side, neck, [sx * head * 0.22, head * 0.6, head * 0.62], [0.05, 0.06, 0.03], 'Sphere', 'RigEyes')
        if pointy_ears:
            add('Ear' + side, neck, [sx * head * 0.28, head * 0.92, head * 0.2], [head * 0.22, head * 0.36, head * 0.1],
                'Box', 'RigHair', rot=[0, 0, -sx * 12])
        else:
            add('Ear' + side, neck, [sx * head * 0.45, head * 0.62, head * 0.15], [head * 0.14, head * 0.5, head * 0.3],
                'Box', 'RigHair', rot=[0, 0, sx * 18])
    for n, sx, sz in (('FL', -1, 1), ('FR', 1, 1), ('BL', -1, -1), ('BR', 1, -1)):
        j = add('Leg' + n, torso, [sx * width * 0.32, -0.06, sz * length * 0.38])
        h = hip - 0.06
        add('Leg' + n + 'Mesh', j, [0, -h / 2, 0], [leg, h / 2, leg], 'Capsule', 'RigTop')
        add('Paw' + n, j, [0, -h + 0.03, 0.03], [leg * 1.2, 0.06, leg * 1.5], 'Box', 'RigSkin')
    tail = add('Tail', torso, [0, width * 0.35, -length * 0.5])
    add('TailMesh', tail, [0, tail_len * 0.35, -tail_len * 0.35], [0.07, tail_len / 2, 0.07], 'Capsule', 'RigHair',
        rot=[-45, 0, 0])
    return {'type': 'Template', 'name': name, 'objects': objs}


def quad_move(hip, move):
    """A move of the four-legged figure: joints left out stand at rest (base-layer moves key every joint)."""
    m = {j: hold((0, 0, 0)) for j in QUAD_JOINTS}
    m['Torso@'] = [(0, (0, hip, 0))]
    m.update(move)
    curves = {}
    for j, keys in m.items():
        if j == 'Torso@':
            curves.setdefault('Torso', {})['position'] = keys
        else:
            curves.setdefault(j, {})['rotation'] = keys
    return curves


def gait(length, swing_deg, pairs, hip, bob, pitch=0.0, wag=10.0):
    """Legs in `pairs` phase: a walk moves diagonal pairs together, a gallop front and back pairs."""
    legs = {}
    for leg, phase in pairs.items():
        legs[leg] = sine(length, swing_deg, phase)
    legs['Torso@'] = cyc(length, [(0, hip, 0), (0, hip + bob, 0), (0, hip, 0), (0, hip + bob, 0)])
    legs['Torso'] = sine(length, pitch, 0.25) if pitch else hold((0, 0, 0))
    legs['Neck'] = sine(length, 4 + pitch / 2, 0.5)
    legs['Tail'] = sine(length, wag, 0.0, bias=(-20, 0, 0), axis=1)
    return legs


def animal_moves(prefix, hip):
    walk = gait(0.8, 24, {'LegFL': 0.0, 'LegBR': 0.0, 'LegFR': 0.5, 'LegBL': 0.5}, hip, 0.02)
    run = gait(0.45, 42, {'LegFL': 0.0, 'LegFR': 0.08, 'LegBL': 0.5, 'LegBR': 0.58}, hip, 0.07, pitch=8, wag=18)
    moves = {
        'Idle': (2.0, {
            'Tail': sine(2.0, 25, axis=1, bias=(-25, 0, 0), steps=8),
            'Neck': [(0, (0, 0, 0)), (1, (-6, 8, 0)), (2, (0, 0, 0))],
            'Torso@': [(0, (0, hip, 0)), (1, (0, hip + 0.01, 0)), (2, (0, hip, 0))]}),
        'Walk': (0.8, walk),
        'Run': (0.45, run),
        'Sit': (1.6, {
            'Torso': hold((-32, 0, 0)), 'Torso@': hold((0, hip * 0.62, 0)),
            'LegBL': hold((-60, 0, 0)), 'LegBR': hold((-60, 0, 0)),
            'LegFL': hold((32, 0, 0)), 'LegFR': hold((32, 0, 0)),
            'Neck': [(0, (18, 0, 0)), (0.8, (14, 10, 0)), (1.6, (18, 0, 0))],
            'Tail': sine(1.6, 12, axis=1, bias=(20, 0, 0))}),
        'Eat': (0.8, {
            'Neck': [(0, (40, 0, 0)), (0.4, (55, 0, 0)), (0.8, (40, 0, 0))],
            'Jaw': [(0, (0, 0, 0)), (0.2, (20, 0, 0)), (0.4, (0, 0, 0)), (0.6, (20, 0, 0)), (0.8, (0, 0, 0))],
            'LegFL': hold((-8, 0, 0)), 'LegFR': hold((-8, 0, 0)),
            'Torso': hold((8, 0, 0)), 'Tail': sine(0.8, 15, axis=1, bias=(-20, 0, 0))}),
        'Sleep': (3.0, {
            'Torso@': [(0, (0, hip * 0.35, 0)), (1.5, (0, hip * 0.38, 0)), (3.0, (0, hip * 0.35, 0))],
            'LegFL': hold((-80, 0, 0)), 'LegFR': hold((-80, 0, 0)),
            'LegBL': hold((80, 0, 0)), 'LegBR': hold((80, 0, 0)),
            'Neck': hold((30, -25, 0)), 'Tail': hold((50, 30, 0))}),
        'Barking': (0.5, {
            'Neck': [(0, (-10, 0, 0)), (0.12, (-22, 0, 0)), (0.25, (-8, 0, 0)), (0.5, (-10, 0, 0))],
            'Jaw': [(0, (0, 0, 0)), (0.1, (28, 0, 0)), (0.22, (0, 0, 0)), (0.5, (0, 0, 0))],
            'Torso': [(0, (0, 0, 0)), (0.12, (-5, 0, 0)), (0.3, (0, 0, 0)), (0.5, (0, 0, 0))],
            'LegFL': hold((-10, 0, 0)), 'LegFR': hold((-10, 0, 0)),
            'Tail': sine(0.5, 20, axis=1, bias=(-35, 0, 0))}),
        'Play': (0.6, {
            'Torso': hold((14, 0, 0)), 'Torso@': cyc(0.6, [(0, hip * 0.8, 0), (0, hip * 0.9, 0)]),
            'LegFL': hold((-55, 0, 0)), 'LegFR': hold((-55, 0, 0)),
            'Neck': cyc(0.6, [(-20, -12, 0), (-20, 12, 0)]),
            'Tail': sine(0.6, 40, axis=1, bias=(-40, 0, 0))}),
        'Jump': (1.0, {
            'Torso@': [(0, (0, hip, 0)), (0.2, (0, hip * 0.8, 0)), (0.45, (0, hip + 0.45, 0)), (0.7, (0, hip, 0)),
                       (1.0, (0, hip, 0))],
            'Torso': [(0, (0, 0, 0)), (0.2, (8, 0, 0)), (0.4, (-20, 0, 0)), (0.6, (10, 0, 0)), (0.8, (0, 0, 0)),
                      (1.0, (0, 0, 0))],
            'LegFL': [(0, (0, 0, 0)), (0.45, (-70, 0, 0)), (0.75, (0, 0, 0))],
            'LegFR': [(0, (0, 0, 0)), (0.45, (-70, 0, 0)), (0.75, (0, 0, 0))],
            'LegBL': [(0, (0, 0, 0)), (0.45, (60, 0, 0)), (0.75, (0, 0, 0))],
            'LegBR': [(0, (0, 0, 0)), (0.45, (60, 0, 0)), (0.75, (0, 0, 0))],
            'Tail': [(0, (-30, 0, 0)), (0.45, (-70, 0, 0)), (1.0, (-30, 0, 0))]}),
        # A fright: back arched high, legs stiff, tail up, a hop back.
        'Scared': (1.2, {
            'Torso@': [(0, (0, hip, 0)), (0.15, (0, hip + 0.25, 0)), (0.35, (0, hip + 0.1, 0)), (1.2, (0, hip + 0.1, 0))],
            'Torso': [(0, (0, 0, 0)), (0.15, (-15, 0, 0)), (0.35, (-6, 0, 0)), (1.2, (-6, 0, 0))],
            'LegFL': hold((-12, 0, 0)), 'LegFR': hold((-12, 0, 0)), 'LegBL': hold((12, 0, 0)),
            'LegBR': hold((12, 0, 0)),
            'Neck': [(0, (0, 0, 0)), (0.15, (-25, 20, 0)), (1.2, (-25, 20, 0))],
            'Jaw': [(0, (0, 0, 0)), (0.2, (30, 0, 0)), (0.6, (30, 0, 0)), (0.9, (0, 0, 0))],
            'Tail': [(0, (-30, 0, 0)), (0.15, (-95, 0, 0)), (1.2, (-95, 0, 0))]}),
    }
    clips = []
    for n, (length, move) in moves.items():
        clips.append(clip(prefix + n, length, quad_move(hip, move), loop=n not in ('Scared',)))
    return clips


DOG_HIP = 0.42
CAT_HIP = 0.3


def dog_controller():
    # The pet panel plays its states by name from normalised time 3, so every
    # action loops (a one-shot would stand at its end).
    states = [{'name': n, 'clip': 'Dog' + n, 'loop': True}
              for n in ('Idle', 'Run', 'Sit', 'Walk', 'Eat', 'Sleep', 'Barking', 'Play', 'Jump')]
    return controller('DogMoves', [], states, [], default='Idle')


def cat_controller():
    states = [{'name': 'Idle', 'clip': 'CatIdle', 'loop': True}, {'name': 'Walk', 'clip': 'CatWalk', 'loop': True},
              {'name': 'Scared', 'clip': 'CatScared'}, {'name': 'Run', 'clip': 'CatRun', 'loop': True}]
    return controller('CatMoves', [trig('scare')], states,
                       [on('scare', 'Scared', duration=0.05), after('Scared', 'Idle', 0.3)], default='Idle')


# --- The cannon ----------------------------------------------------------------------------------
# "left" and "right" each turn the cannon one step; five steps from -40 to 40 degrees. Each step is a
# state holding its heading; a press cross-fades to the next one, which turns the cannon smoothly.

CANNON_STEPS = [-2, -1, 0, 1, 2]
CANNON_STEP_DEG = 20
CANNON_TURN_S = 0.45


def cannon_assets():
    assets = []
    states, tr = [], []
    for s in CANNON_STEPS:
        assets.append(clip(f'CannonHeading{s:+d}', 1.0, {'': {'rotation': hold((0, s * CANNON_STEP_DEG, 0))}}))
        states.append({'name': f'Aim{s:+d}', 'clip': f'CannonHeading{s:+d}', 'loop': True})
    for s in CANNON_STEPS:
        left, right = max(s - 1, CANNON_STEPS[0]), min(s + 1, CANNON_STEPS[-1])
        tr.append(on('left', f'Aim{left:+d}', f'Aim{s:+d}', CANNON_TURN_S if left != s else 0))
        tr.append(on('right', f'Aim{right:+d}', f'Aim{s:+d}', CANNON_TURN_S if right != s else 0))
    assets.append(controller('CannonAim', [trig('left'), trig('right')], states, tr, default='Aim+0',
                             blending='Additive'))
    # The jet: when it is switched on it shoots out of the muzzle (JetStream) and the barrel kicks
    # back (BarrelSleeve, a sleeve over the barrel that shows while the jet runs), then flows with a pulse.
    assets.append(clip('JetShoot', 0.5, {
        'JetStream': {'scale': [(0, (-0.25, -0.25, -93.0)), (0.35, (0.08, 0.08, 0)), (0.5, (0, 0, 0))],
                      'position': [(0, (0, 0, -47.0)), (0.35, (0, 0, 0))]},
        'BarrelSleeve': {'position': [(0, (0, 0, 0)), (0.06, (0, 0, -0.22)), (0.4, (0, 0, 0))]}}))
    assets.append(clip('JetFlow', 0.6, {'JetStream': {'scale': cyc(0.6, [(0, 0, 0), (0.06, 0.06, 0), (0, 0, 0),
                                                                          (-0.04, -0.04, 0)])}},
                       loop=True))
    assets.append(controller('WaterJet', [], [{'name': 'Shoot', 'clip': 'JetShoot'},
                                              {'name': 'Flow', 'clip': 'JetFlow', 'loop': True}],
                             [after('Shoot', 'Flow', 0.1)], default='Shoot', blending='Additive'))
    return assets


# --- Pickups -------------------------------------------------------------------------------------
# A pickup hovers and turns where it lies; "close" (the item zone's door trigger) lifts it away.
# The curves move the item's model (the item's own object carries the zone, which stays put).

PICKUP_MODELS = ['KeyModel', 'SpearModel', 'AxeModel', 'FirstAidBoxModel', 'FuseModel', 'BloodBowlModel',
                 'BatteryModel']


def pickup_assets():
    assets = []
    for model in PICKUP_MODELS:
        item = model[:-len('Model')]
        assets.append(clip(f'{item}Hover', 3.0, {model: {
            'rotation': spin(3.0),
            'position': sine(3.0, 0.08, bias=(0, 0.12, 0), axis=1)}}, loop=True))
        assets.append(clip(f'{item}Taken', 0.8, {model: {
            'rotation': spin(0.8, turns=2),
            'position': [(0, (0, 0.12, 0)), (0.8, (0, 1.4, 0))],
            'scale': [(0, (0, 0, 0)), (0.6, (0, 0, 0)), (0.8, (-0.1, -0.1, -0.1))]}}))
        assets.append(controller(f'{item}Pickup', [trig('close')],
                                 [{'name': 'Hover', 'clip': f'{item}Hover', 'loop': True},
                                  {'name': 'Taken', 'clip': f'{item}Taken'}],
                                 [on('close', 'Taken', 'Hover')], default='Hover', blending='Additive'))
    # A thing carried in the player's hands rocks gently with the carrying.
    assets.append(clip('HeldRock', 1.2, {'': {'rotation': sine(1.2, 3, axis=2),
                                              'position': cyc(1.2, [(0, 0, 0), (0, 0.015, 0), (0, 0, 0), (0, 0.015, 0)])}},
                       loop=True))
    assets.append(controller('HeldItem', [], [{'name': 'Carry', 'clip': 'HeldRock', 'loop': True}], [],
                             blending='Additive'))
    # A coin face (a disc turned flat up to face the player) spins about the vertical.
    assets.append(clip('CoinTurn', 1.6, {'': {'rotation': spin(1.6, axis=2),
                                              'position': sine(1.6, 0.06, axis=1)}}, loop=True))
    assets.append(controller('CoinSpin', [], [{'name': 'Spin', 'clip': 'CoinTurn', 'loop': True}], [],
                             blending='Additive'))
    return assets


# --- Machines ------------------------------------------------------------------------------------

def machine_assets():
    assets = []
    # The ATM: "money" pushes the notes out of the slot, holds them, and draws the tray back;
    # the screen blinks while it counts.
    assets.append(clip('AtmReady', 2.0, {'AtmScreenGlow': {'scale': [(0, (0, 0, 0)), (1.0, (0, -0.02, 0)),
                                                                   (2.0, (0, 0, 0))]}}, loop=True))
    assets.append(clip('AtmDispense', 2.4, {
        'AtmCash': {'position': [(0, (0, 0, 0)), (0.2, (0, 0, 0)), (0.7, (0.28, 0, 0)), (1.9, (0.28, 0, 0)),
                                 (2.4, (0, 0, 0))]},
        'AtmScreenGlow': {'scale': [(t * 0.2, (0, -0.06 if i % 2 else 0, 0)) for i, t in enumerate(range(13))]}}))
    assets.append(controller('AtmMachine', [trig('money')],
                             [{'name': 'Ready', 'clip': 'AtmReady', 'loop': True},
                              {'name': 'Dispense', 'clip': 'AtmDispense'}],
                             [on('money', 'Dispense', duration=0.05), after('Dispense', 'Ready', 0.1)],
                             default='Ready', blending='Additive'))
    # The fuel pump: while "petrolstart" holds, the counter drums roll and the hose shakes; "petrolfinish"
    # settles it.
    assets.append(clip('PumpStill', 1.0, {'PumpDrum': {'rotation': hold((0, 0, 0))},
                                          'PumpHose': {'rotation': hold((0, 0, 0))}}))
    assets.append(clip('PumpRunning', 0.8, {'PumpDrum': {'rotation': spin(0.8, axis=2)},
                                            'PumpHose': {'rotation': sine(0.4, 3, axis=2)}}, loop=True))
    assets.append(clip('PumpDone', 0.6, {'PumpHose': {'rotation': [(0, (0, 0, 6)), (0.3, (0, 0, -3)), (0.6, (0, 0, 0))]},
                                         'PumpDrum': {'rotation': hold((0, 0, 0))}}))
    cond = lambda p, mode='If': {'parameter': p, 'mode': mode}
    assets.append(controller('FuelPump', [boolean('petrolstart'), boolean('petrolfinish')],
                             [{'name': 'Idle', 'clip': 'PumpStill'},
                              {'name': 'Pumping', 'clip': 'PumpRunning', 'loop': True},
                              {'name': 'Finished', 'clip': 'PumpDone'}],
                             [{'from': 'Idle', 'to': 'Pumping', 'duration': 0.1, 'fixedDuration': True,
                               'conditions': [cond('petrolstart')]},
                              {'from': 'Finished', 'to': 'Pumping', 'duration': 0.1, 'fixedDuration': True,
                               'conditions': [cond('petrolstart')]},
                              {'from': 'Pumping', 'to': 'Finished', 'duration': 0.1, 'fixedDuration': True,
                               'conditions': [cond('petrolfinish'), cond('petrolstart', 'IfNot')]},
                              after('Finished', 'Idle', 0.1)], default='Idle', blending='Additive'))
    # The car's headlights flash three times when they come on (a legacy clip: absolute values, for
    # the headlight strip of the family car).
    base = (1.4, 0.15, 0.1)
    big = (1.5, 0.24, 0.12)
    assets.append(clip('HeadlightsFlash', 1.2, {'': {'scale': [(i * 0.2, big if i % 2 else base) for i in range(7)]}}))
    # The gym's lights: switched on they light up one after another, then swing on their cords.
    # The glows stand at scale 0 in the level (off); the clips add their size.
    names = ('LampA', 'LampB', 'LampC')
    switch, swing = {}, {}
    for i, name in enumerate(names):
        switch[name + 'Glow'] = {'scale': [(0, (0, 0, 0)), (0.15 + 0.15 * i, (0, 0, 0)), (0.2 + 0.15 * i, (0.55, 0.55, 0.55)),
                                           (0.3 + 0.15 * i, (0.45, 0.45, 0.45))]}
        swing[name] = {'rotation': sine(2.4, 5, phase=i * 0.3, axis=2)}
        swing[name + 'Glow'] = {'scale': hold((0.45, 0.45, 0.45))}
    assets.append(clip('LightsSwitchOn', 0.8, switch))
    assets.append(clip('LightsSwing', 2.4, swing, loop=True))
    assets.append(controller('GymLights', [], [{'name': 'SwitchOn', 'clip': 'LightsSwitchOn'},
                                               {'name': 'On', 'clip': 'LightsSwing', 'loop': True}],
                             [after('SwitchOn', 'On', 0.1)], default='SwitchOn', blending='Additive'))
    return assets


# --- Flags, the broom, doors ---------------------------------------------------------------------

def hinge_keys(width, swing, back, side):
    """Position and rotation keys of a door of `width` turning about its left (side -1) or right (+1) edge;
    the object's origin is the door's middle. Width along x."""
    pos, rot = [], []
    steps = [0, 0.15, 0.3, 0.45, 0.6, 0.75, 0.9, 1.0]
    for t in steps:
        f = t if not back else 1 - t
        f = f * f * (3 - 2 * f)
        phi = math.radians(swing * f)
        ex = side * width / 2
        rx = ex * math.cos(phi)
        rz = -ex * math.sin(phi)
        pos.append((t, (ex - rx, 0, -rz)))
        rot.append((t, (0, swing * f, 0)))
    return pos, rot


def side_hinge_keys(width, swing, back, edge):
    """Keys of a door of `width` along z turning by `swing` degrees about its front (edge +1) or back
    (edge -1) edge; the object's origin is the door's middle."""
    pos, rot = [], []
    for t in [0, 0.15, 0.3, 0.45, 0.6, 0.75, 0.9, 1.0]:
        f = t if not back else 1 - t
        f = f * f * (3 - 2 * f)
        phi = math.radians(swing * f)
        h = edge * width / 2
        # The middle turns about the edge at (0, 0, h).
        pos.append((t, (-h * math.sin(phi), 0, h - h * math.cos(phi))))
        rot.append((t, (0, swing * f, 0)))
    return pos, rot


def door_assets():
    assets = []
    # A right-hand leaf of a pair (turns about its right edge, the other way from the left one).
    for w in (3,):
        p, q = hinge_keys(w, 90, False, 1)
        assets.append(clip(f'RightDoorOpen{w}', 1.0, {'': {'position': p, 'rotation': q}}))
        p, q = hinge_keys(w, 90, True, 1)
        assets.append(clip(f'RightDoorClose{w}', 1.0, {'': {'position': p, 'rotation': q}}))
        params = [trig(t) for t in ('carin', 'close', 'free', 'khulja', 'open')] + [{'name': 'door', 'type': 'Int'}]
        tr = [on(t, 'Open', f, duration=0) for t in ('open', 'khulja', 'free', 'carin') for f in ('Closed', 'Shut')]
        tr += [{'from': f, 'to': 'Open', 'conditions': [{'parameter': 'door', 'mode': 'Equals', 'threshold': 1}]}
               for f in ('Closed', 'Shut')]
        tr.append(on('close', 'Shut', 'Open', 0))
        assets.append(controller(f'RightDoor{w}', params, [{'name': 'Closed', 'clip': 'PropStill'},
                                                           {'name': 'Open', 'clip': f'RightDoorOpen{w}'},
                                                           {'name': 'Shut', 'clip': f'RightDoorClose{w}'}],
                                 tr, default='Closed', blending='Additive'))
    assets.append(clip('PropStill', 1.0, {'': {'rotation': hold((0, 0, 0))}}))
    # Doors whose width runs along z, turning about their front (+z) or back (-z) edge.
    assets.append(clip('SideDoorStandOpen1.2', 1.0, {'': {'position': [side_hinge_keys(1.2, -80, True, -1)[0][0]],
                                                          'rotation': [side_hinge_keys(1.2, -80, True, -1)[1][0]]}}))
    p, q = side_hinge_keys(1.2, -80, True, -1)
    assets.append(clip('SideDoorShut1.2', 1.0, {'': {'position': p, 'rotation': q}}))
    # The bedroom door stands open and swings shut on "close".
    assets.append(controller('SideDoorShut1.2', [trig('close')],
                             [{'name': 'Open', 'clip': 'SideDoorStandOpen1.2'}, {'name': 'Shut', 'clip': 'SideDoorShut1.2'}],
                             [on('close', 'Shut', 'Open', 0)], default='Open', blending='Additive'))
    # A car's left door, hinged at its front edge: "carin" swings it out, holds it while the player
    # gets in, and shuts it.
    p, q = side_hinge_keys(1.1, 70, False, 1)
    p.append((2.5, p[-1][1]))
    q.append((2.5, q[-1][1]))
    assets.append(clip('CarDoorOpen', 2.5, {'': {'position': p, 'rotation': q}}))
    p, q = side_hinge_keys(1.1, 70, True, 1)
    assets.append(clip('CarDoorClose', 1.0, {'': {'position': p, 'rotation': q}}))
    assets.append(controller('CarDoorLeft', [trig('carin'), trig('open'), trig('close')],
                             [{'name': 'Closed', 'clip': 'PropStill'}, {'name': 'Open', 'clip': 'CarDoorOpen'},
                              {'name': 'Shut', 'clip': 'CarDoorClose'}],
                             [on(t, 'Open', f, 0) for t in ('carin', 'open') for f in ('Closed', 'Shut')] +
                             [on('close', 'Shut', 'Open', 0), after('Open', 'Shut', 0)], default='Closed',
                             blending='Additive'))
    # A roller door rolls up into its top edge ("door" 1 or "open"), and down again ("door" 0 or "close").
    roll = {'': {'position': [(0, (0, 0, 0)), (1.5, (0, 1.8, 0))], 'scale': [(0, (0, 0, 0)), (1.5, (0, -3.6, 0))]}}
    unroll = {'': {'position': [(0, (0, 1.8, 0)), (1.5, (0, 0, 0))], 'scale': [(0, (0, -3.6, 0)), (1.5, (0, 0, 0))]}}
    assets.append(clip('RollUp', 1.5, roll))
    assets.append(clip('RollDown', 1.5, unroll))
    assets.append(controller('RollerDoor', [trig('open'), trig('close'), {'name': 'door', 'type': 'Int'}],
                             [{'name': 'Closed', 'clip': 'PropStill'}, {'name': 'Open', 'clip': 'RollUp'},
                              {'name': 'Shut', 'clip': 'RollDown'}],
                             [on('open', 'Open', 'Closed', 0), on('open', 'Open', 'Shut', 0),
                              {'from': 'Closed', 'to': 'Open', 'conditions': [{'parameter': 'door', 'mode': 'Equals', 'threshold': 1}]},
                              {'from': 'Shut', 'to': 'Open', 'conditions': [{'parameter': 'door', 'mode': 'Equals', 'threshold': 1}]},
                              on('close', 'Shut', 'Open', 0),
                              {'from': 'Open', 'to': 'Shut', 'conditions': [{'parameter': 'door', 'mode': 'Equals', 'threshold': 0}]}],
                             default='Closed', blending='Additive'))
    # The flag ceremony: the flag runs up the pole, then flies.
    assets.append(clip('FlagHoist', 8.0, {'': {'position': [(0, (0, -4.2, 0)), (8.0, (0, 0, 0))]},
                                          'FlagCloth': {'rotation': sine(1.6, 8, axis=1)}}))
    assets.append(clip('FlagFly', 1.6, {'FlagCloth': {'rotation': cyc(1.6, [(0, -12, 0), (0, 0, 3), (0, 12, 0),
                                                                            (0, 0, -3)]),
                                                      'scale': cyc(0.8, [(0, 0, 0), (-0.05, 0.02, 0)])}}, loop=True))
    assets.append(controller('FlagHoist', [], [{'name': 'Hoist', 'clip': 'FlagHoist'},
                                               {'name': 'Fly', 'clip': 'FlagFly', 'loop': True}],
                             [after('Hoist', 'Fly', 0.3)], default='Hoist', blending='Additive'))
    return assets


# --- Fire ---------------------------------------------------------------------------------------
# A fire is a figure (eng::Rig with model "Flames"): tongues of flame (cubes standing on a corner,
# stretched upwards by their joint, the lower third under the ground, so each is wide at the
# ground and runs up to a point) over a glowing bed of embers, sparks and smoke (particle
# systems, drawn only by the window). The tongues' joints flicker (`FireFlicker`); being joints
# of a figure they are only posed when drawn, so a fire costs a headless frame nothing but its
# animator's clock. The root's origin is the ground in the middle of the fire; about 2.4 m wide,
# 1.4 m deep, up to 2.3 m high (scale it with the rig's height).

# name, material, position on the ground, scale (width, height under and over ground, depth)
TONGUES = [
    ('TongueBack', 'FlameRed', (0.0, 0, -0.25), (1.5, 3.4, 1.3)),
    ('TongueLeft', 'FlameRed', (-0.72, 0, 0.0), (1.15, 2.4, 1.0)),
    ('TongueRight', 'FlameRed', (0.72, 0, -0.05), (1.1, 2.2, 1.0)),
    ('TongueMidL', 'FlameOrange', (-0.32, 0, 0.22), (1.0, 2.5, 0.9)),
    ('TongueMidR', 'FlameOrange', (0.38, 0, 0.2), (0.9, 2.1, 0.85)),
    ('TongueCore', 'FlameYellow', (0.02, 0, 0.42), (0.75, 1.6, 0.7)),
]
CORNER_UP = [-35.26, 0, 45]  # a cube's diagonal turned upright


def flames_template():
    objs = []

    def add(o):
        o['id'] = len(objs) + 1
        objs.append(o)
        return o['id']

    def shape(name, parent, shp, mtl, pos, scale, rot=None):
        o = {'name': name, 'parent': parent, 'position': r(pos), 'scale': r(scale),
             'components': [{'type': 'MeshRenderer', 'fields': {'shape': shp, 'materials': [mtl], 'castShadows': False}}]}
        if rot:
            o['rotation'] = rot
        return add(o)

    root = add({'name': 'Flames', 'position': [0, 0, 0]})
    shape('EmberBed', root, 'Cylinder', 'EmberGlow', (0, 0.04, 0), (2.5, 0.08, 1.5))
    for i, (x, z, turn) in enumerate(((-0.45, 0.15, 25), (0.45, -0.1, -30), (0.0, 0.3, 90))):
        add({'name': f'Log{i}', 'parent': root, 'position': r((x, 0.12, z)), 'rotation': [0, turn, 0],
             'scale': [0.22, 0.2, 1.5], 'components': [{'type': 'MeshRenderer', 'fields': {
                 'shape': 'Box', 'materials': ['CharredWood'], 'castShadows': False}}]})
    for name, mtl, pos, scale in TONGUES:
        j = add({'name': name, 'parent': root, 'position': r(pos), 'scale': r(scale)})
        # 0.577 m cube: 1 m from corner to corner, so the joint's y scale is its full length.
        shape(name + 'Mesh', j, 'Box', mtl, (0, 1 / 6, 0), (0.577, 0.577, 0.577), CORNER_UP)

    def particles(name, pos, fields):
        add({'name': name, 'parent': root, 'position': r(pos), 'components': [{'type': 'ParticleSystem', 'fields': fields}]})

    particles('Sparks', (0, 0.9, 0), {'duration': 1.2, 'startLifetime': 1.2, 'startSpeed': 1.5, 'startSize': 0.12,
                                       'startColor': [1.0, 0.6, 0.15, 1], 'maxParticles': 24})
    particles('Smoke', (0, 2.1, -0.2), {'duration': 2.4, 'startLifetime': 2.4, 'startSpeed': 0.6, 'startSize': 0.8,
                                         'startColor': [0.42, 0.42, 0.44, 0.35], 'maxParticles': 12})
    return {'type': 'Template', 'name': 'Flames', 'objects': objs}


def fire_assets():
    length = 0.9
    curves = {}
    for i, (name, _, _, (sx, sy, sz)) in enumerate(TONGUES):
        phase = (i * 0.37) % 1.0
        # Taller and thinner, then lower and wider; a sway to one side and back.
        grow = [0.18 * math.sin(2 * math.pi * (k / 6 + phase)) + 0.06 * math.sin(2 * math.pi * (2 * k / 6 + phase))
                for k in range(6)]
        curves[name] = {
            'scale': cyc(length, [(sx * (1 - 0.35 * g), sy * (1 + g), sz * (1 - 0.35 * g)) for g in grow]),
            'rotation': cyc(length, [(3 * math.sin(2 * math.pi * (k / 6 + phase + 0.25)), 0,
                                      6 * math.sin(2 * math.pi * (k / 6 + phase))) for k in range(6)]),
        }
    return [flames_template(), clip('FlameFlicker', length, curves, loop=True),
            controller('FireFlicker', [], [{'name': 'Burn', 'clip': 'FlameFlicker', 'loop': True}], [], default='Burn')]


# --- The airport (level 6) -------------------------------------------------------------------

def airport_template():
    """The airport round level 6's security lanes: the terminal (a glass front onto the apron,
    windows in the side walls, seats, the departures board, plants) and the airfield beyond it (the
    apron with its stand lines, a parked plane with the bridge to its door, a baggage tug with three
    carts of cases, flood-light masts, the runway with its markings and edge lights, the control
    tower and a hangar). Built from a template when level 6 is on, so the other levels' loads never
    make it; in the level's own coordinates (its root at the origin). Solid where nobody should
    pass: the glass front, seats, plants, masts, the plane, the bridge's leg, the baggage train,
    the tower and the hangar."""
    objs = []

    def add(name, parent=None, pos=None, scale=None, rot=None, shape=None, mat=None, collider=None):
        o = {'id': len(objs) + 1, 'name': name}
        if parent:
            o['parent'] = parent
        if pos is not None:
            o['position'] = r(pos)
        if rot is not None:
            o['rotation'] = rot
        if scale is not None:
            o['scale'] = r(scale)
        comps = []
        if collider is not None:
            comps.append({'type': 'BoxCollider'} if collider is True else {'type': 'BoxCollider', 'fields': collider})
        if shape:
            comps.append({'type': 'MeshRenderer', 'fields': {'shape': shape, 'materials': [mat]}})
        if comps:
            o['components'] = comps
        objs.append(o)
        return o['id']

    root = add('Airport', pos=(0, 0, 0))

    # The terminal: a glass front onto the apron, windows in the side walls, a roof edge, seats, a board, plants.
    term = add('Terminal', root)
    add('GlassFront', term, (0, 2.2, 47.4), (20, 4.4, 0.15), shape='Box', mat='AirportGlass', collider=True)
    for i in range(9):
        add(f'Mullion{i}', term, (-10 + 2.5 * i, 2.2, 47.4), (0.2, 4.4, 0.3), shape='Box', mat='AirportMetal')
    add('FrontBeam', term, (0, 4.5, 47.4), (20.6, 0.3, 0.45), shape='Box', mat='AirportMetal')
    add('RoofEdgeLeft', term, (-10, 4.3, 22.2), (0.6, 0.6, 50.8), shape='Box', mat='AirportRoof')
    add('RoofEdgeRight', term, (10, 4.3, 22.2), (0.6, 0.6, 50.8), shape='Box', mat='AirportRoof')
    for side, x in (('L', -9.83), ('R', 9.83)):
        for k, z in enumerate((3, 10, 17, 24, 31, 38, 44)):
            add(f'WindowFrame{side}{k}', term, (x, 2.6, z), (0.05, 1.5, 4.2), shape='Box', mat='AirportMetal')
            add(f'Window{side}{k}', term, (x + (0.02 if x < 0 else -0.02), 2.6, z), (0.05, 1.25, 3.9), shape='Box', mat='AirportWindow')
    # Seats facing each other (right of the lanes, and by the desk on the left).
    for k, (x, z, face) in enumerate(((6.5, 6.0, 1), (6.5, 9.0, -1), (-7.2, 39.0, 1), (-7.2, 42.0, -1))):
        row = add(f'Seats{k}', term, (x, 0, z))
        add('SeatBase', row, (0, 0.24, 0), (3.6, 0.12, 0.55), shape='Box', mat='SeatBlue', collider={'size': [1, 6, 1], 'center': [0, 2, 0]})
        add('SeatBack', row, (0, 0.62, -0.26 * face), (3.6, 0.62, 0.08), shape='Box', mat='SeatBlue')
        for j, lx in enumerate((-1.6, 0, 1.6)):
            add(f'SeatLeg{j}', row, (lx, 0.11, 0), (0.08, 0.22, 0.4), shape='Box', mat='AirportMetal')
    # The departures board on two posts, its lines glowing.
    board = add('DeparturesBoard', term, (6, 0, 36))
    for j, px in enumerate((-1.5, 1.5)):
        add(f'BoardPost{j}', board, (px, 1.3, 0), (0.14, 1.3, 0.14), shape='Cylinder', mat='AirportMetal')
    add('BoardFace', board, (0, 3.05, 0), (3.6, 1.5, 0.15), shape='Box', mat='PlaneDark')
    for j in range(4):
        add(f'BoardLine{j}', board, (-0.25 if j % 2 else 0, 3.5 - 0.3 * j, -0.09), (3.0 if j % 2 == 0 else 2.5, 0.12, 0.03), shape='Box', mat='BoardGlow')
    for k, (x, z) in enumerate(((8.8, 46.2), (-8.8, 46.2), (8.8, 20.0), (-8.8, 30.0))):
        plant = add(f'Plant{k}', term, (x, 0, z), collider={'size': [0.8, 2, 0.8], 'center': [0, 1, 0]})
        add('Pot', plant, (0, 0.3, 0), (0.7, 0.3, 0.7), shape='Cylinder', mat='PlantPot')
        add('Leaves', plant, (0, 1.15, 0), (1.0, 1.3, 1.0), shape='Sphere', mat='PlantLeaves')

    # The apron and the runway beyond it.
    field = add('Airfield', root)
    add('Apron', field, (0, 0.01, 80), (90, 0.02, 64.6), shape='Box', mat='Tarmac')
    add('StandLine', field, (6, 0.03, 80), (0.3, 0.02, 64), shape='Box', mat='TaxiYellow')
    add('TaxiwayLine', field, (0, 0.03, 104), (90, 0.02, 0.3), shape='Box', mat='TaxiYellow')
    add('StopBar', field, (6, 0.03, 58.5), (3.0, 0.02, 0.3), shape='Box', mat='TaxiYellow')
    add('Runway', field, (0, 0.012, 135), (320, 0.02, 40), shape='Box', mat='RunwayAsphalt')
    for j, z in enumerate((116.2, 153.8)):
        add(f'RunwayEdge{j}', field, (0, 0.03, z), (320, 0.02, 0.5), shape='Box', mat='MarkingWhite')
    for k in range(22):
        add(f'CentreDash{k}', field, (-147 + 14 * k, 0.03, 135), (7, 0.02, 0.6), shape='Box', mat='MarkingWhite')
    for j, z in enumerate((128.5, 141.5)):
        add(f'AimingPoint{j}', field, (-60, 0.03, z), (22, 0.02, 3.5), shape='Box', mat='MarkingWhite')
    for k in range(10):
        add(f'ThresholdBar{k}', field, (-150, 0.03, 119.5 + 3.4 * k), (14, 0.02, 1.4), shape='Box', mat='MarkingWhite')
    for j, z in enumerate((115.4, 154.6)):
        for k in range(17):
            add(f'EdgeLight{j}_{k}', field, (-160 + 20 * k, 0.15, z), (0.3, 0.3, 0.3), shape='Box', mat='RunwayLight')
    # Flood-light masts over the apron.
    for k, (x, z) in enumerate(((-20, 52), (22, 52), (-24, 100), (26, 100))):
        mast = add(f'LightMast{k}', field, (x, 0, z))
        add('Pole', mast, (0, 7, 0), (0.45, 7, 0.45), shape='Cylinder', mat='AirportMetal', collider={'size': [1, 2, 1]})
        add('Head', mast, (0, 14.3, 0), (2.4, 0.5, 0.8), shape='Box', mat='PlaneDark')
        add('Lamps', mast, (0, 14.0, -0.05), (2.2, 0.15, 0.7), shape='Box', mat='RunwayLight')

    # The parked plane at its stand, nose to the terminal, and the bridge to its door.
    plane = add('ParkedPlane', root, (6, 0, 67))
    add('Fuselage', plane, (0, 3.2, 0), (3.6, 9, 3.6), rot=[90, 0, 0], shape='Capsule', mat='PlaneWhite', collider={'size': [1, 2, 1]})
    add('CockpitWindows', plane, (0, 3.95, -9.45), (1.7, 0.42, 0.7), shape='Box', mat='PlaneDark')
    for side, sx in (('L', -1), ('R', 1)):
        add(f'Windows{side}', plane, (sx * 1.76, 3.6, 0.5), (0.06, 0.3, 12), shape='Box', mat='PlaneDark')
        add(f'CheatLine{side}', plane, (sx * 1.8, 3.05, 0), (0.05, 0.22, 15), shape='Box', mat='PlaneBlue')
        add(f'Engine{side}', plane, (sx * 5, 1.9, -0.5), (1.5, 1.5, 1.5), rot=[90, 0, 0], shape='Cylinder', mat='AirportMetal')
        add(f'Intake{side}', plane, (sx * 5, 1.9, -2.02), (1.2, 0.02, 1.2), rot=[90, 0, 0], shape='Cylinder', mat='PlaneDark')
        add(f'Pylon{side}', plane, (sx * 5, 2.5, 0), (0.3, 0.6, 1.8), shape='Box', mat='PlaneWhite')
        add(f'Winglet{side}', plane, (sx * 12, 3.2, 1.8), (0.2, 1.4, 1.0), shape='Box', mat='PlaneBlue')
        add(f'MainGear{side}', plane, (sx * 1.8, 0.65, 1.0), (0.7, 0.65, 0.7), shape='Cylinder', mat='Tyre')
    add('Wings', plane, (0, 2.6, 1.0), (24, 0.35, 4), shape='Box', mat='PlaneWhite')
    add('TailFin', plane, (0, 6.1, 7.6), (0.3, 4.2, 2.8), shape='Box', mat='PlaneBlue')
    add('Tailplane', plane, (0, 3.9, 8.0), (8, 0.25, 2), shape='Box', mat='PlaneWhite')
    add('NoseGear', plane, (0, 0.6, -7.5), (0.4, 0.6, 0.4), shape='Cylinder', mat='Tyre')
    add('Beacon', plane, (0, 5.0, 0), (0.3, 0.3, 0.3), shape='Sphere', mat='BeaconRed')
    add('TailLight', plane, (0, 8.3, 8.6), (0.25, 0.25, 0.25), shape='Sphere', mat='RunwayLight')
    bridge = add('JetBridge', root, (3.0, 0, 52.8))
    add('Tunnel', bridge, (0, 3.4, 0), (2.2, 2.4, 10.4), shape='Box', mat='AirportMetal')
    add('TunnelWindows', bridge, (-1.12, 3.7, 0), (0.04, 0.5, 9.6), shape='Box', mat='AirportWindow')
    add('Leg', bridge, (0, 1.1, 3.0), (0.45, 1.1, 0.45), shape='Cylinder', mat='PlaneDark', collider={'size': [1, 2, 1]})
    add('LegWheels', bridge, (0, 0.3, 3.0), (1.6, 0.6, 0.6), shape='Box', mat='Tyre')

    # A baggage tug pulling three carts of cases.
    train = add('BaggageTrain', root, (-6, 0, 56), collider={'size': [1.8, 1.6, 14], 'center': [0, 0.8, 5.6]})
    add('TugBody', train, (0, 0.7, 0), (1.6, 0.8, 2.4), shape='Box', mat='TugYellow')
    add('TugSeat', train, (0, 1.45, 0.5), (1.4, 0.7, 0.9), shape='Box', mat='TugYellow')
    add('TugRoof', train, (0, 2.1, 0.5), (1.5, 0.08, 1.2), shape='Box', mat='PlaneDark')
    for j, (wx, wz) in enumerate(((-0.8, -0.8), (0.8, -0.8), (-0.8, 0.8), (0.8, 0.8))):
        add(f'TugWheel{j}', train, (wx, 0.32, wz), (0.64, 0.12, 0.64), rot=[0, 0, 90], shape='Cylinder', mat='Tyre')
    cases = ['ClothRed', 'ClothGreen', 'ClothBlue', 'ClothPurple', 'ClothOrange', 'ClothBlack', 'ClothYellow']
    for c in range(3):
        cz = 3.4 + 3.6 * c
        add(f'TowBar{c}', train, (0, 0.45, cz - 1.8), (0.1, 0.1, 0.9), shape='Box', mat='AirportMetal')
        add(f'CartBed{c}', train, (0, 0.55, cz), (1.6, 0.12, 2.8), shape='Box', mat='AirportMetal')
        for j, (wx, wz) in enumerate(((-0.7, -1.0), (0.7, -1.0), (-0.7, 1.0), (0.7, 1.0))):
            add(f'CartWheel{c}_{j}', train, (wx, 0.25, cz + wz), (0.5, 0.1, 0.5), rot=[0, 0, 90], shape='Cylinder', mat='Tyre')
        for j, (bx, bz, h) in enumerate(((-0.4, -0.8, 0.5), (0.4, -0.6, 0.6), (-0.35, 0.5, 0.45), (0.4, 0.7, 0.55))):
            add(f'Case{c}_{j}', train, (bx, 0.61 + h / 2, cz + bz), (0.7, h, 0.95), shape='Box', mat=cases[(3 * c + j) % len(cases)])

    # The control tower and a hangar round the field.
    tower = add('ControlTower', root, (-34, 0, 84))
    add('Shaft', tower, (0, 11, 0), (4, 11, 4), shape='Cylinder', mat='Concrete', collider={'size': [1, 2, 1]})
    add('Cab', tower, (0, 23.4, 0), (7, 1.4, 7), shape='Cylinder', mat='AirportWindow')
    add('CabFloor', tower, (0, 22.0, 0), (7.4, 0.15, 7.4), shape='Cylinder', mat='PlaneDark')
    add('CabRoof', tower, (0, 25.0, 0), (7.8, 0.2, 7.8), shape='Cylinder', mat='PlaneDark')
    add('TowerBeacon', tower, (0, 25.6, 0), (0.6, 0.6, 0.6), shape='Sphere', mat='BeaconRed')
    hangar = add('Hangar', root, (36, 0, 84))
    add('HangarWalls', hangar, (0, 5, 0), (24, 10, 26), shape='Box', mat='AirportMetal', collider=True)
    add('HangarRoof', hangar, (0, 10, 0), (24, 13, 8), rot=[90, 0, 0], shape='Cylinder', mat='PlaneWhite')
    add('HangarDoors', hangar, (0, 4.2, -13.05), (20, 8.4, 0.1), shape='Box', mat='PlaneDark')
    add('HangarStripe', hangar, (0, 8.9, -13.1), (24, 0.5, 0.1), shape='Box', mat='PlaneBlue')

    return {'type': 'Template', 'name': 'AirportDressing', 'objects': objs}


MATERIALS = [
    mat('FurBrown', (0.55, 0.36, 0.2)), mat('FurDark', (0.25, 0.18, 0.12)), mat('FurCream', (0.92, 0.84, 0.68)),
    mat('FurGrey', (0.55, 0.55, 0.58)), mat('FurBlack', (0.1, 0.1, 0.1)), mat('FurGinger', (0.9, 0.5, 0.2)),
    mat('FurWhite', (0.95, 0.95, 0.93)), mat('Muzzle', (0.85, 0.72, 0.6)),
    mat('Cash', (0.35, 0.7, 0.35)), mat('ScreenGlow', (0.3, 0.8, 1.0), (0.2, 0.5, 0.7)),
    mat('SlotDark', (0.08, 0.08, 0.1)), mat('CounterDrum', (0.95, 0.95, 0.9), (0.2, 0.2, 0.15)),
    mat('Hose', (0.1, 0.1, 0.1)), mat('LampShade', (0.25, 0.25, 0.28)),
    mat('LampGlow', (1.0, 0.95, 0.7), (0.9, 0.85, 0.5)), mat('BroomWood', (0.6, 0.42, 0.22)),
    mat('BroomStraw', (0.85, 0.72, 0.35)), mat('CellIron', (0.3, 0.3, 0.32)),
    mat('FlameRed', (0.9, 0.2, 0.05), (0.75, 0.12, 0.02)), mat('FlameOrange', (1.0, 0.5, 0.1), (0.95, 0.42, 0.05)),
    mat('FlameYellow', (1.0, 0.88, 0.4), (1.0, 0.85, 0.35)), mat('EmberGlow', (0.35, 0.06, 0.02), (0.55, 0.12, 0.02)),
    mat('CharredWood', (0.12, 0.08, 0.06)),
    # The airport (level 6): the terminal's glass, the plane, the apron and runway, their lights.
    {'type': 'Material', 'name': 'AirportGlass', 'fields': {'color': [0.6, 0.8, 0.95, 0.3]}},
    mat('PlaneWhite', (0.93, 0.94, 0.96)), mat('PlaneBlue', (0.14, 0.3, 0.72)), mat('PlaneDark', (0.11, 0.12, 0.15)),
    {'type': 'Material', 'name': 'Tarmac', 'fields': {'color': [0.36, 0.37, 0.39, 1], 'mainTexture': 'SurfaceMetal',
                                                      'mainTextureScale': [0.25, 0.25]}},
    {'type': 'Material', 'name': 'RunwayAsphalt', 'fields': {'color': [0.2, 0.21, 0.23, 1],
                                                             'mainTexture': 'SurfaceMetal', 'mainTextureScale': [0.25, 0.25]}},
    mat('TaxiYellow', (0.95, 0.78, 0.15)), mat('RunwayLight', (1.0, 0.95, 0.75), (0.9, 0.85, 0.6)),
    mat('BeaconRed', (0.9, 0.1, 0.1), (0.8, 0.05, 0.05)), mat('BoardGlow', (1.0, 0.7, 0.2), (0.9, 0.55, 0.1)),
    mat('SeatBlue', (0.2, 0.35, 0.7)), mat('TugYellow', (0.95, 0.72, 0.1)), mat('Tyre', (0.08, 0.08, 0.09)),
    {'type': 'Material', 'name': 'AirportMetal', 'fields': {'color': [0.58, 0.61, 0.65, 1], 'mainTexture': 'SurfaceMetal'}},
    # Plain colours (no texture of their own), so they join the draw runs already there.
    mat('AirportRoof', (0.45, 0.47, 0.52)), mat('Concrete', (0.78, 0.77, 0.74)),
    mat('PlantLeaves', (0.22, 0.5, 0.22)), mat('PlantPot', (0.55, 0.33, 0.2)),
    mat('AirportWindow', (0.5, 0.7, 0.85), (0.05, 0.08, 0.1)), mat('MarkingWhite', (0.95, 0.95, 0.95)),
]


def main():
    assets = list(MATERIALS)
    assets.append(quadruped('DogFigure'))
    assets.append(quadruped('CatFigure', hip=CAT_HIP, length=0.5, width=0.22, leg=0.07, head=0.22, pointy_ears=True,
                            tail_len=0.45))
    assets += animal_moves('Dog', DOG_HIP)
    assets += animal_moves('Cat', CAT_HIP)
    assets.append(dog_controller())
    assets.append(cat_controller())
    assets += cannon_assets()
    assets += pickup_assets()
    assets += machine_assets()
    assets += door_assets()
    assets += fire_assets()
    assets.append(airport_template())
    write_assets(OUT, assets)


if __name__ == '__main__':
    main()
