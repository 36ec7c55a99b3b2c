# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
"""The same games replayed by the native runner and by the runner built for
node (the browser build's zep-headless): traces, final states, best-score
files and shots must be the same, byte for byte.

    /usr/bin/python3 tests/web/replays.py BUILD BUILD_WEB [GAMES FRAMES]

Replays every scripted case of tests/runner/cases, then GAMES long random
games of FRAMES frames each (default 3 of 8000): random seeds, modes, steering,
H, Escape and focus changes, as a restless player would, from a folder whose
best scores are low enough to be beaten. Prints the frames compared."""

import concurrent.futures
import filecmp
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = os.path.join(HERE, '..', 'runner', 'cases')

# The menu's lines, in the game's pixels; EXIT (y 540 to 604) is never pressed.
MODE_Y = (20, 84, 148, 212)
START_Y = 510


def random_game(rng, frames):
    """An input script of a restless player: games started in random modes,
    keys pressed and held for random times, now and then Escape or a focus change."""
    events = []
    frame = 0
    while frame < frames - 40:
        # Pick a mode and START GAME (harmless during play: the menu is not there).
        events.append((frame, f'move {rng.randrange(10, 300)} {rng.choice(MODE_Y)}'))
        events.append((frame, 'press'))
        events.append((frame + 1, f'move {rng.randrange(10, 300)} {START_Y}'))
        events.append((frame + 2, 'release'))
        frame += 3
        game_end = frame + rng.randrange(100, 600)
        held = set()
        while frame < min(game_end, frames - 40):
            frame += rng.randrange(1, 40)
            roll = rng.random()
            if roll < 0.8:
                key = rng.choice('WASDH')
                events.append((frame, f'{"up" if key in held else "down"} {key}'))
                held ^= {key}
            elif roll < 0.9:
                events.append((frame, 'blur'))
                events.append((frame + rng.randrange(1, 30), 'focus'))
                held.clear()
            elif roll < 0.93:
                events.append((frame, 'down ESC'))
                events.append((frame + rng.randrange(1, 5), 'up ESC'))
        for key in sorted(held):
            events.append((frame + 1, f'up {key}'))
        frame += 2
    events.sort(key=lambda e: e[0])
    return ''.join(f'{f} {what}\n' for f, what in events if f < frames)


def case_arguments(case_file):
    """The case's own arguments and its shots ("# golden: FRAME[/PRESENT] NAME")."""
    text = open(case_file).read()
    args = ' '.join(re.findall(r'^# args: *(.*)$', text, re.M)).split()
    shots = [line.split() for line in re.findall(r'^# golden: *(.*)$', text, re.M)]
    scores = re.findall(r'^# highscores: *(.*)$', text, re.M)
    return args, [frame for frame, _ in shots], scores[0].split() if scores else None


def replay(runner, build, work, script_file, args, shots, scores):
    """Runs one runner in a fresh copy of the game folder; returns its output folder."""
    game = os.path.join(work, 'game')
    out = os.path.join(work, 'out')
    os.makedirs(out)
    shutil.copytree(os.path.join(build, 'Images'), os.path.join(game, 'Images'))
    shutil.copy(os.path.join(build, 'main.ogg'), game)
    if scores is not None:
        with open(os.path.join(game, 'highscore.ini'), 'wb') as f:
            f.write(''.join(f'{v}\r\n' for v in scores).encode())
    command = [runner, '--dir', game, '--input', script_file, '--trace', os.path.join(out, 'trace.tsv'),
               '--state', os.path.join(out, 'state.json')] + args
    for k, frame in enumerate(shots):
        command += ['--shot', f'{frame}:{os.path.join(out, f"shot{k}.png")}']
    result = subprocess.run(command, capture_output=True)
    with open(os.path.join(out, 'status'), 'w') as f:
        f.write(f'{result.returncode}\n{result.stdout.decode()}{result.stderr.decode()}')
    if os.path.exists(os.path.join(game, 'highscore.ini')):
        shutil.copy(os.path.join(game, 'highscore.ini'), out)
    return out


def compare(name, build, build_web, script_file, args, shots, scores, pool):
    """Replays with both runners; returns the frames compared, or raises on a difference."""
    work = tempfile.mkdtemp(prefix=f'zep-replay-{name}-')
    try:
        jobs = [pool.submit(replay, runner, build, os.path.join(work, side), script_file, args, shots, scores)
                for side, runner in (('native', os.path.join(build, 'zep-headless')),
                                     ('node', os.path.join(build_web, 'zep-headless')))]
        native, node = (job.result() for job in jobs)
        names = sorted(os.listdir(native))
        if names != sorted(os.listdir(node)):
            raise AssertionError(f'{name}: the runners left different files: {names} and {sorted(os.listdir(node))}')
        status = open(os.path.join(native, 'status')).read()
        if not status.startswith('0\n'):
            raise AssertionError(f'{name}: the native runner failed: {status}')
        for file in names:
            if not filecmp.cmp(os.path.join(native, file), os.path.join(node, file), shallow=False):
                raise AssertionError(f'{name}: {file} differs between the native runner and node')
        with open(os.path.join(native, 'trace.tsv')) as trace:
            return sum(1 for _ in trace) - 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    if len(sys.argv) not in (3, 5):
        sys.exit(__doc__)
    build, build_web = (os.path.abspath(p) for p in sys.argv[1:3])
    games, frames = (int(v) for v in sys.argv[3:5]) if len(sys.argv) == 5 else (3, 8000)
    work = tempfile.mkdtemp(prefix='zep-replays-')
    case_frames = random_frames = 0
    try:
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            for case_file in sorted(os.listdir(CASES)):
                if not case_file.endswith('.in'):
                    continue
                args, shots, scores = case_arguments(os.path.join(CASES, case_file))
                n = compare(case_file, build, build_web, os.path.join(CASES, case_file), args, shots, scores, pool)
                print(f'replays: case {case_file}: {n} frames identical')
                case_frames += n
            rng = random.Random(20260101)
            for k in range(games):
                seed = rng.randrange(2 ** 32)
                script = os.path.join(work, f'random{k}.in')
                with open(script, 'w') as f:
                    f.write(random_game(rng, frames))
                shots = list(range(frames // 6, frames, frames // 6))
                n = compare(f'random game {k}', build, build_web, script,
                            ['--seed', str(seed), '--frames', str(frames)], shots, [20, 40, 60, 80], pool)
                print(f'replays: random game {k} (seed {seed}): {n} frames identical, {len(shots)} shots')
                random_frames += n
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f'replays: {case_frames + random_frames} frames compared byte for byte between the native runner and '
          f'node ({case_frames} in the runner\'s cases, {random_frames} in {games} random games)')


if __name__ == '__main__':
    main()
