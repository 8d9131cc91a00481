#!/usr/bin/env python3
"""Runs the benchmarks under bench/ and writes docs/PERFORMANCE.md from their figures.

    tools/performance.py [--build DIR] [--build-type TYPE] [--cpu N] [--repetitions N] [--out FILE] [--quick]

Every figure in the page comes from this run, each beside the baseline measured
in the same run, so the page cannot go stale: regenerate it after a change.
Builds the benchmark targets first (Release by default, in build-rel/, through tools/build.sh);
pins each benchmark to one core with taskset when it is installed.
"""

import argparse
import datetime
import json
import os
import platform
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCHES = ["core_bench", "physics_bench", "scene_bench", "runner_bench", "prefs_bench", "nav_bench", "start_bench"]


def run_bench(build, name, cpu, reps, min_time):
    exe = os.path.join(build, "bench", name.replace("_bench", ""), name)
    cmd = [exe, "--benchmark_format=json", f"--benchmark_min_time={min_time}"]
    if reps > 1:
        cmd += [f"--benchmark_repetitions={reps}", "--benchmark_report_aggregates_only=true"]
    if shutil.which("taskset"):
        cmd = ["taskset", "-c", str(cpu)] + cmd
    print("running", " ".join(cmd), file=sys.stderr)
    out = subprocess.run(cmd, check=True, capture_output=True, text=True, cwd=build).stdout
    doc = json.loads(out)
    with open(os.path.join(build, f"{name}.json"), "w") as fh:
        fh.write(out)
    figures = {}
    for b in doc["benchmarks"]:
        if b.get("aggregate_name", "median") != "median":
            continue
        figures[b.get("run_name", b["name"])] = b
    return doc.get("context", {}), figures


def ns(b):
    """Real time of one iteration in nanoseconds."""
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
    return b["real_time"] * scale


def per_item_ns(b):
    return 1e9 / b["items_per_second"]


def fmt_ns(v):
    if v >= 1e6:
        return f"{v / 1e6:.2f} ms"
    if v >= 1e3:
        return f"{v / 1e3:.1f} µs"
    return f"{v:.1f} ns" if v < 100 else f"{v:.0f} ns"


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(str(c) for c in r) + " |" for r in rows]
    return "\n".join(lines)


def verdict(value, goal):
    return "met" if value <= goal else "**not met**"


def core_section(f):
    out = ["## Core", "", "`core_bench`: update dispatch over behaviours of 8 classes against a plain virtual loop over the "
           "same number of mixed heap objects, and routine resumes against a bare coroutine resume.", ""]
    rows = []
    for n in (500, 10000, 100000):
        d = f.get(f"BM_UpdateDispatch/behaviours:{n}")
        p = f.get(f"BM_PlainVirtualBaseline/objects:{n}")
        if d and p:
            ratio = per_item_ns(d) / per_item_ns(p)
            goal = "≤ 3 ns" if n == 500 else ("≤ ⅓ of the baseline" if n == 100000 else "—")
            met = verdict(per_item_ns(d), 3) if n == 500 else (verdict(ratio, 1 / 3) if n == 100000 else "")
            rows.append([f"{n:,}", fmt_ns(per_item_ns(d)), fmt_ns(per_item_ns(p)), f"{ratio:.2f} ×", goal, met])
    out.append(table(["behaviours", "dispatch per behaviour", "plain virtual per object", "ratio", "goal", ""], rows))
    out.append("")
    rows = []
    for n in (500, 10000, 100000):
        b = f.get(f"BM_UpdateDispatchAgainstPlain/behaviours:{n}")
        if b:
            goal = "≤ ⅓" if n == 100000 else "—"
            met = verdict(b["ratio"], 1 / 3) if n == 100000 else ""
            rows.append([f"{n:,}", fmt_ns(b["dispatch_ns"]), fmt_ns(b["plain_ns"]), f"{b['ratio']:.2f} ×", goal, met])
    if rows:
        out += ["`BM_UpdateDispatchAgainstPlain`: the same two, a frame of each alternating in one loop (each pass "
                "finds the other's objects in the caches; the figure to trust on a busy machine):", ""]
        out.append(table(["behaviours", "dispatch per behaviour", "plain virtual per object", "ratio", "goal", ""], rows))
        out.append("")
    rows = []
    for n in (64, 1000):
        bare = f.get(f"BM_BareCoroutineResume/{n}")
        r = f.get(f"BM_RoutineResume/{n}")
        if bare and r:
            ratio = per_item_ns(r) / per_item_ns(bare)
            rows.append([n, fmt_ns(per_item_ns(bare)), fmt_ns(per_item_ns(r)), f"{ratio:.1f} ×", "≤ 2 ×", verdict(ratio, 2)])
    out.append(table(["routines", "bare coroutine resume", "routine resume (a frame's wait)", "ratio", "goal", ""], rows))
    out.append("")
    rows = []
    for n in (64, 1000):
        b = f.get(f"BM_RoutineResumeAgainstBare/routines:{n}")
        if b:
            rows.append([n, fmt_ns(b["bare_ns"]), fmt_ns(b["routine_ns"]), f"{b['ratio']:.2f} ×", "≤ 2 ×",
                         verdict(b["ratio"], 2)])
    if rows:
        out += ["`BM_RoutineResumeAgainstBare`: the same two, passes of each alternating in one loop (the figure to "
                "trust on a busy machine):", ""]
        out.append(table(["routines", "bare coroutine resume", "routine resume", "ratio", "goal", ""], rows))
        out.append("")
    ev = f.get("BM_EventFrame")
    if ev:
        a = ev.get("allocs/frame", 0)
        out.append(f"- `BM_EventFrame` (objects switched off and on with their children, behaviours disabled and "
                   f"enabled, an info line nobody reads): {fmt_ns(ns(ev))} per frame, {a:.4f} heap allocations per "
                   f"frame (goal 0: {'met' if a == 0 else '**not met**'})")
    for name, label, goal in (("BM_RoutineResumeWithTimedWait", "resume and a timed wait", None),
                              ("BM_ScheduleWait", "a timed wait scheduled", 25)):
        b = f.get(name)
        if b:
            v = per_item_ns(b) if "items_per_second" in b else ns(b)
            out.append(f"- `{name}` ({label}): {fmt_ns(v)}" + (f" (goal ≤ {goal} ns: {verdict(v, goal)})" if goal else ""))
    out.append("")
    return out


def physics_section(f):
    out = ["## Physics", "", "`physics_bench`. A level: ground, 299 static props, 50 triggers, 20 rolling balls and a "
           "walking character (≈ 100 trigger and 20 collision pairs).", ""]
    b = f.get("BM_LevelFixedStep")
    if b:
        out.append(f"- `BM_LevelFixedStep`: {fmt_ns(ns(b))} per fixed step, "
                   f"{b.get('allocs_per_step', 0):.4f} heap allocations per step (ours and the library's, both counted).")
        out.append("")
    rows = []
    for n in (1000, 10000, 100000):
        s = f.get(f"BM_StaticPropsCostPerStep/props:{n}")
        if s:
            rows.append([f"{n:,}", f"{s['step_without_us']:.1f} µs", f"{s['step_with_us']:.1f} µs",
                         f"{s['ns_per_prop']:.1f} ns", "< 2 ns", verdict(s["ns_per_prop"], 2)])
    if rows:
        out += ["Static props far from the player (each step has the character's move and a ray cast; the same level "
                "without the props is stepped alternately in the same run):", ""]
        out.append(table(["props", "step without", "step with", "per prop per step", "goal", ""], rows))
        out.append("")
    for name, arg, label in (("BM_TeardownColliders", "colliders", "a scene of colliders cleared as the scene manager "
                              "clears it (half of them in trigger pairs, each pair ending with its exits)"),
                             ("BM_TeardownBodies", "bodies", "a scene of balls (a collider and a rigid body each) "
                              "resting on the ground, cleared the same way"),
                             ("BM_AddBodies", "bodies", "balls (a collider and a rigid body each) woken together as "
                              "a scene build wakes them, beside as many static colliders")):
        rows, first = [], None
        for n in (200, 2000, 20000):
            b = f.get(f"{name}/{arg}:{n}")
            if b:
                v = per_item_ns(b)
                first = first or v
                rows.append([f"{n:,}", fmt_ns(v), f"{v / first:.2f} ×"])
        if rows:
            out += [f"`{name}`: {label}. Goal: per item within 1.5 × from 200 to 20,000.", ""]
            out.append(table(["count", "per item", "against 200"], rows))
            out.append("")
    rows = []
    for n, moving in ((1000, 0), (10000, 0), (1000, 1)):
        b = f.get(f"BM_TriggerPairCostPerPair/n:{n}/moving:{moving}")
        if b:
            rows.append([f"{n:,}", "moving" if moving else "static", f"{b['step_without_us']:.0f} µs",
                         f"{b['step_with_us']:.0f} µs", f"{b['ns_per_pair']:.0f} ns"])
    if rows:
        out += ["Trigger pairs: N triggers, each overlapped by a visitor, against the same objects apart (both worlds "
                "stepped alternately). Goal ≤ 25 ns per static pair above the library's step.", ""]
        out.append(table(["pairs", "visitors", "step apart", "step overlapping", "per pair"], rows))
        out.append("")
    return out


def scene_figure(f, name):
    """A scene figure by its name; one run a fixed number of times has it followed by /iterations:N."""
    return f.get(name) or next((b for k, b in f.items() if k.startswith(name + "/iterations:")), None)


def scene_section(f):
    out = ["## Scenes", "", "`scene_bench`: generated levels of 200, 2,000 and 20,000 objects (roots with 19 children "
           "each, every object with a behaviour of 8 designer fields, every other one a second component; 382 bytes "
           "of JSON per object). Items are objects.", ""]
    rows = []
    for name, label in (("BM_SceneLoad", "read, check (the checked objects go live), awake and enable, free the document"),
                        ("BM_SceneParse", "read the text into a scene document"),
                        ("BM_SceneCheck", "read and check: the objects made inactive in a world of their own"),
                        ("BM_SceneBuildOnly", "build checked data again (a second build of one read; awake and enable included)"),
                        ("BM_SceneFree", "free the read document and data, the checked objects too (never built)")):
        cells, first = [], None
        for n in (200, 2000, 20000):
            b = scene_figure(f, f"{name}/objects:{n}")
            if not b:
                cells.append("—")
                continue
            v = per_item_ns(b)
            first = first or v
            cells.append(f"{fmt_ns(v)}" + (f" ({v / first:.2f} ×)" if n != 200 else ""))
        total = scene_figure(f, f"{name}/objects:2000")
        rows.append([f"`{name}`", label] + cells + [fmt_ns(ns(total)) if total else "—"])
    out.append("Per object at each size, and against 200 objects (goal for the whole load: within 1.3 × from 200 "
               "to 20,000, and 2,000 objects under 15 ms):")
    out.append("")
    out.append(table(["benchmark", "what", "200", "2,000", "20,000", "2,000 objects in all"], rows))
    out.append("")
    load = [f.get(f"BM_SceneLoad/objects:{n}") for n in (200, 20000)]
    whole = f.get("BM_SceneLoad/objects:2000")
    if all(load) and whole:
        ratio = per_item_ns(load[1]) / per_item_ns(load[0])
        out.append(f"- Load per object, 20,000 against 200: {ratio:.2f} × ({verdict(ratio, 1.3)}); "
                   f"2,000 objects: {fmt_ns(ns(whole))} ({verdict(ns(whole), 15e6)}).")
        out.append("")
    rows = []
    for name, label in (("BM_SceneParseOnly", "the JSON reader (asset files, build lists), 2,000 objects"),
                        ("BM_GeneralJsonParseBaseline", "baseline: the general JSON library's parse of the same text"),
                        ("BM_InstantiateTemplate", "a 20-object template")):
        b = f.get(name)
        if b:
            rows.append([f"`{name}`", label, fmt_ns(ns(b))])
    out.append(table(["benchmark", "what", "time"], rows))
    out.append("")
    return out


def runner_section(f):
    out = ["## Runner", "", "`runner_bench`: headless, every engine service installed. Goal: level 1's frame under 8 µs, "
           "0 allocations per frame.", ""]
    rows = []
    for lvl in (1, 2, 3):
        b = f.get(f"BM_MainSceneFrame/{lvl}")
        if b:
            rows.append([f"`BM_MainSceneFrame/{lvl}`", f"one frame of level {lvl}", fmt_ns(ns(b)),
                         f"{b.get('frames/s', 0) / 1000:.0f}k", f"{b.get('allocs/frame', 0):.6f}"])
    for name, label in (("BM_RunnerPlaysLevelOne/300", "`mission play --level 1 --max-seconds 300`, nobody playing"),
                        ("BM_AutoplayWinsLevel/1", "level 1 autoplayed to its win, boot included"),
                        ("BM_AutoplayWinsLevel/2", "level 2 autoplayed"),
                        ("BM_AutoplayWinsLevel/3", "level 3 autoplayed")):
        b = f.get(name)
        if b:
            rows.append([f"`{name}`", label, fmt_ns(ns(b)), f"{b.get('frames/s', 0) / 1000:.0f}k", "—"])
    out.append(table(["benchmark", "what", "time", "frames per second", "allocations per frame"], rows))
    out.append("")
    one = f.get("BM_MainSceneFrame/1")
    start = {}
    for name, b in f.items():
        if name.startswith("BM_MainSceneFrame/"):
            try:
                start[int(name.split("/")[1])] = b
            except ValueError:
                pass
    if one and start:
        worst = max(b.get("allocs/frame", 0) for b in start.values())
        out.append(f"- Level 1's frame: {fmt_ns(ns(one))} (goal under 8 µs: {verdict(ns(one), 8e3)}); the most "
                   f"allocations per frame at any level's start button: {worst:.6f} (goal 0: "
                   f"{'met' if worst < 1e-4 else '**not met**'}; `level_alloc_tests` asserts none in every frame of each level "
                   "from 1200 to 3600, the physics library's allocations included).")
        out.append("- Every level at its start button (µs a frame, allocations per frame): " +
                   ", ".join(f"{lvl}: {ns(b) / 1e3:.1f} ({b.get('allocs/frame', 0):.4f})"
                             for lvl, b in sorted(start.items())) + ".")
        out.append("")
    out += campaign_section(f)
    return out


def campaign_section(f):
    """The whole game in one run, and every level's frames at its start button and in play."""
    def levels(prefix):
        found = {}
        for name, b in f.items():
            if name.startswith(prefix + "/"):
                try:
                    found[int(name.split("/")[1])] = b
                except ValueError:
                    pass
        return found
    camp = f.get("BM_Campaign")
    played, start, runs = levels("BM_PlayedLevelFrame"), levels("BM_MainSceneFrame"), levels("BM_AutoplayWinsLevel")
    if not camp and not played:
        return []
    out = ["### The campaign and the heaviest level", "",
           "`BM_Campaign` is `mission run --campaign --headless` on a fresh store: the boot, the front end and all "
           "twelve levels through each success popup's Next in one run. Goal: under 5 s. Every level has three "
           "figures: `BM_MainSceneFrame/N` (its frame once the start-up is behind it, waiting at the start button), "
           "`BM_PlayedLevelFrame/N` (its frames while the autoplay plays it, from the load to the outcome, run after "
           "run; the loads are left out of the time and of the allocations) and `BM_AutoplayWinsLevel/N` (a whole "
           "autoplayed run, boot included). The heaviest level's headless frame rate goal is 10,000 frames per "
           "second or more.", ""]
    rows = []
    if camp:
        rows.append(["`BM_Campaign`", f"the whole game, boot included, {camp.get('frames/run', 0):,.0f} frames",
                     f"{ns(camp) / 1e6:,.0f} ms", f"{camp.get('frames/s', 0) / 1000:.0f}k",
                     "met: under 5 s" if ns(camp) < 5e9 else "**not met**: under 5 s"])
    by_time = sorted(played.items(), key=lambda kv: -ns(kv[1]))
    for rank, (lvl, b) in enumerate(by_time[:2]):
        rows.append([f"`BM_PlayedLevelFrame/{lvl}`", "the heaviest level played" if rank == 0 else "the next heaviest played",
                     fmt_ns(ns(b)), f"{b.get('frames/s', 0) / 1000:.0f}k", verdict(ns(b), 1e5)])
    if start:
        lvl, b = max(start.items(), key=lambda kv: ns(kv[1]))
        rows.append([f"`BM_MainSceneFrame/{lvl}`", "the heaviest at its start button", fmt_ns(ns(b)),
                     f"{b.get('frames/s', 0) / 1000:.0f}k", verdict(ns(b), 1e5)])
    if runs:
        lvl, b = min(runs.items(), key=lambda kv: kv[1].get("frames/s", 0))
        rows.append([f"`BM_AutoplayWinsLevel/{lvl}`", f"the lowest whole-run rate ({b.get('frames/run', 0):,.0f} frames)",
                     fmt_ns(ns(b)), f"{b.get('frames/s', 0) / 1000:.1f}k", verdict(1e9 / max(b.get('frames/s', 1), 1), 1e5)])
    out.append(table(["benchmark", "what", "time", "frames per second", "goal"], rows))
    out.append("")
    if by_time:
        rest = ", ".join(f"{lvl}: {ns(b) / 1e3:.1f}" for lvl, b in sorted(by_time[2:], key=lambda kv: ns(kv[1])))
        out.append(f"Played, the other levels take (µs a frame) {rest}.")
        allocs = ", ".join(f"{lvl}: {b.get('allocs/frame', 0):.2f}" for lvl, b in sorted(played.items()))
        out.append(f"Allocations per frame in play: {allocs} (what the levels start and spawn as they go: routines, "
                   "bursts, templates; the autoplay itself allocates nothing, `autoplay_alloc_tests`).")
        out.append("")
    return out


def start_section(build, f):
    """Process start: `mission --help` and `mission check` beside a bare C++ hello (`start_bench`),
    and the shared libraries the executable loads."""
    exe = os.path.join(build, "apps", "mission", "mission")
    if not os.path.exists(exe):
        return []
    libs = "?"
    if shutil.which("ldd"):
        libs = len([l for l in subprocess.run(["ldd", exe], capture_output=True, text=True).stdout.splitlines() if l.strip()])
    out = ["## Process start", "",
           "`start_bench`: each iteration starts a bare C++ hello (built like the game) and then the game, so a "
           "busy machine slows both alike. The window, sound and desktop libraries are a module of their own "
           f"(`libmission_window.so`), loaded only when a window opens or sound plays: the executable loads {libs} "
           "shared objects (`ldd`: SQLite, Bullet, Recast/Detour, fmt, stb, the C++ runtime).", ""]
    rows = []
    for name, what in [("BM_StartHelp", "`mission --help`"), ("BM_StartCheck", "`mission check` (every shipped scene file)")]:
        b = f.get(name + "/real_time") or f.get(name)
        if b and not b.get("error_occurred"):
            rows.append([f"`{name}`", what, f"{b['mission_ms']:.2f} ms", f"{b['hello_ms']:.2f} ms",
                         f"{b['above_hello_ms']:.2f} ms ({b['ratio']:.1f} ×)"])
    if rows:
        out.append(table(["benchmark", "what", "time", "hello", "above the hello"], rows))
        out.append("")
    return out


def prefs_section(f):
    out = ["## Preferences", "", "`prefs_bench`: the preference store.", ""]
    rows = [[f"`{name}`", fmt_ns(ns(b))] for name, b in sorted(f.items())]
    out.append(table(["benchmark", "time"], rows))
    out.append("")
    return out


# --- navigation (nav_bench) ---------------------------------------------------------------

def nav_section(f):
    def ok(name):
        b = f.get(name)
        return b if b and not b.get("error_occurred") else None
    out = ["## Navigation", "",
           "`nav_bench`: our bake and crowd beside Recast and DetourCrowd on their own, in the same run. The town is "
           "generated: a 200 m × 200 m ground slab, 100 buildings, kerbs and 300 bollards; its walkers head for "
           "street corners chosen by a seeded generator, both crowds deciding alike over the same 600 frames after "
           "the same warm-up. The levels are `Main_Scene` with that level selected: its surface's bake (cache "
           "cleared) beside Recast over the triangles the surface gathers, and a headless frame with its walkers. "
           "Goals: a bake within 1.5 × Recast's own, a crowd frame within 1.2 × the bare update per agent and "
           "linear, a level's frame at 10,000 frames per second or more.", ""]
    rows = []
    for ours, bare, what in [("BM_BakeTown", "BM_RecastBakeTown", "the town's bake"),
                             ("BM_BakeLevel/1", "BM_RecastBakeLevel/1", "level 1's bake"),
                             ("BM_BakeLevel/4", "BM_RecastBakeLevel/4", "level 4's bake")]:
        a, b = ok(ours), ok(bare)
        if a and b:
            r = ns(a) / ns(b)
            rows.append([f"`{ours}`", what, fmt_ns(ns(a)), f"{fmt_ns(ns(b))} (`{bare}`)", f"{verdict(r, 1.5)}: {r:.2f} ×"])
    for n in (10, 100, 1000):
        a, b = ok(f"BM_CrowdFrame/{n}/iterations:600"), ok(f"BM_BareCrowdUpdate/{n}/iterations:600")
        if a and b:
            r = per_item_ns(a) / per_item_ns(b)
            rows.append([f"`BM_CrowdFrame/{n}`", f"a crowd frame of {n} agents, per agent", fmt_ns(per_item_ns(a)),
                         f"{fmt_ns(per_item_ns(b))} (`BM_BareCrowdUpdate/{n}`)", f"{verdict(r, 1.2)}: {r:.2f} ×"])
    for lvl in (1, 4):
        a = ok(f"BM_LevelFrame/{lvl}")
        if a:
            fps = a.get("frames/s", 0)
            rows.append([f"`BM_LevelFrame/{lvl}`", f"a frame of level {lvl}, {a.get('agents', 0):.0f} walkers",
                         fmt_ns(ns(a)), "—", f"{'met' if fps >= 10000 else '**not met**'}: {fps / 1000:.0f}k frames/s, "
                         f"{a.get('allocs/frame', 0):.6f} allocations per frame"])
    out.append(table(["benchmark", "what", "time", "baseline", "goal"], rows))
    out.append("")
    if not ok("BM_BakeLevel/4"):
        out += ["Level 4 has no navigation surface yet: its rows come with its content.", ""]
    return out


def notes_section():
    """What the figures above leave open, and why (kept beside the code that measures it)."""
    return ["## What is left", "",
            "Figures on this shared machine move by up to 1.5 × between runs (other builds share the caches and "
            "the memory); the ratios measured within one benchmark (alternating worlds or passes) move least.", "",
            "- **Trigger pairs**: pairs with a trigger are kept by the physics service apart from the library's "
            "pair cache (its dispatch, islands and clean-up never walk them, and their tests share one manifold "
            "outside its list); a pair of two objects that never move is tested again only when one of them is "
            "placed anew, and while the touching pairs and their listeners stay as they are a step's stays stream "
            "one list of calls in delivery order (32 bytes a listener: the behaviour, its object, the other "
            "collider; the behaviours and objects of calls further on are asked for ahead), falling back to pair "
            "by pair from the call whose callback changed something. Per pair a step now reads its calls, each "
            "object's first line and each behaviour it calls; at 10,000 pairs those objects and behaviours are out "
            "of the first caches, which is what is left of the figure.",
            "- **Taking out and adding colliders and bodies**: a scene's colliders and bodies go in and out in "
            "bulk: boxes made while a scene is built wait outside the broad phase's trees and go in as one tree "
            "with their pairs found in one pass (queries and the first step put waiting boxes in first); boxes of "
            "a cleared scene are taken out in one walk (a tree that lost a quarter is rebuilt from what is left, "
            "one that lost all is freed without reading its leaves) and the trigger pairs of objects taken out "
            "together are dropped in one sweep; a body leaves the library's list without a search. What still "
            "grows at 20,000 is the library's own objects out of the caches, freeing memory and the hashed pair "
            "lookups; a ground that stays while many bodies leave still searches its own partner list once a body.",
            "- **Scene load per object**: the text is read into one arena; the check makes each object once "
            "(inactive, in a world of its own: made, given its components and the fields that name no object in "
            "one visit), reads the references and bound calls once every object exists, and a sound scene's "
            "objects then move into the live world rather than being built again. What still grows from 200 to "
            "20,000 is memory: at 20,000 the document (about 1.1 KB an object) and the objects are out of the "
            "caches, so each pass over them (the index, the visit, the references, awake and enable) and each "
            "reference to a target far away in the world reads from memory.",
            "- **Routine resume**: a routine's frame is one cache line for a small body (the promise is one word; "
            "timers, ownership and nesting live in the scheduler's records) and a routine waiting a frame again "
            "keeps its place in the pass list; what is left is the scheduler's own records a timed wait touches.",
            "- **Dispatch at 100,000 behaviours** streams each behaviour's line from memory; a class with many "
            "behaviours keeps them in 2 MB chunks offered as large pages, and the pass asks 128 behaviours ahead. "
            "The ratio to the plain loop moves with how busy the memory is.",
            "- **Level frames**: finding by tag walks only the objects with that tag, the character controller's "
            "sweeps meet flat ground where the capsule's lowest point reaches the plane (the library's triangle "
            "cast is kept for the ground's edges), walkers plan avoidance only while another agent is near, and an "
            "agent at rest with nobody near keeps out of the crowd's update. What is left of level 1's frame is "
            "the fixed step, the player's move, the crowd (which steps at 20 steps a second of world time, "
            "walking agents carried on between its steps) and transforms. The jointed figures' joints are posed only when the window draws them, the camera's "
            "clearance lines test only the static colliders gathered once around them (they start inside the "
            "player's capsule), the controller's sweep walks the broad phase by the box it sweeps through, and a follower "
            "asked again for the point it already stands at is not planned again. The sweeper's dust, the clouds and the "
            "footprints are kept and used again, so a level at its start button allocates nothing.",
            "- **Process start**: what `mission --help` spends above the hello is the loading and relocation of "
            "the headless game's own libraries (Bullet, Recast/Detour, SQLite, fmt, stb) and of a larger "
            "executable; the window's libraries are left to the window module.",
            ""]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build-rel"))
    ap.add_argument("--build-type", default="Release")
    ap.add_argument("--cpu", type=int, default=2)
    ap.add_argument("--repetitions", type=int, default=3)
    ap.add_argument("--out", default=os.path.join(ROOT, "docs", "PERFORMANCE.md"))
    ap.add_argument("--quick", action="store_true", help="one repetition, short runs (to try the script)")
    ap.add_argument("--no-build", action="store_true")
    args = ap.parse_args()
    reps, min_time = (1, 0.05) if args.quick else (args.repetitions, 0.5)
    if not args.no_build:
        env = dict(os.environ, MISSION_BUILD_DIR=args.build,
                   MISSION_CMAKE_ARGS=f"-DCMAKE_BUILD_TYPE={args.build_type} -DMISSION_TESTS=OFF")
        subprocess.run([os.path.join(ROOT, "tools", "build.sh")] + BENCHES + ["mission"], check=True, env=env)
    context, figures = {}, {}
    for name in BENCHES:
        context, f = run_bench(args.build, name, args.cpu, reps, min_time)
        figures[name] = f
    load = os.getloadavg()[0] if hasattr(os, "getloadavg") else 0
    page = ["# Performance", "",
            f"Generated by `tools/performance.py --repetitions {reps} --cpu {args.cpu}` from the benchmarks under "
            "`bench/` (Google Benchmark, "
            f"{args.build_type} build): regenerate it after a change rather than editing it. Each figure stands beside its "
            "baseline measured in the same run; medians of "
            f"{reps} repetition{'s' if reps > 1 else ''}, one pinned core.", "",
            f"Run of {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC on {platform.machine()}, "
            f"{context.get('num_cpus', '?')} cores at {context.get('mhz_per_cpu', '?')} MHz, load average {load:.1f} "
            "when it started (a busy machine makes every figure larger; compare within one run).", ""]
    page += core_section(figures["core_bench"])
    page += physics_section(figures["physics_bench"])
    page += scene_section(figures["scene_bench"])
    page += runner_section(figures["runner_bench"])
    page += prefs_section(figures["prefs_bench"])
    page += nav_section(figures["nav_bench"])
    page += start_section(args.build, figures["start_bench"])
    page += notes_section()
    page += ["## Window", "",
             "Not regenerated here (it needs a display): `mission view SCENE --seconds 5 --frame-time` and "
             "`mission play --level 1 --autoplay --window` print the mean work of a frame without the pacing sleep.",
             ""]
    with open(args.out, "w", encoding="utf-8") as fh:
        fh.write("\n".join(page))
    print("wrote", args.out, file=sys.stderr)


if __name__ == "__main__":
    main()
