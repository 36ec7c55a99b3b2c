# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
"""The same games replayed by the native runner and by the runner built for
node (the browser build's zep-headless): traces, final states, best-score
files and shots must be the same, byte for byte.

    /usr/bin/python3 tests/web/replays.py BUILD BUILD_WEB [SETS]

Replays every scripted case of tests/runner/cases, then SETS sets (default
4, or $ZEP_REPLAY_SETS) of 8 long games over all four board sizes, won and
lost, made by the native build's zep-make-games (tests/windows/MakeGames.cpp,
which the Windows replay uses too), with a shot of every result card and of
every 1000th frame. Prints the frames compared."""

import concurrent.futures
import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = os.path.join(HERE, '..', 'runner', 'cases')


def case_arguments(case_file):
    """The case's own arguments and its shots ("# golden: FRAME[/PRESENT] NAME")."""
    text = open(case_file).read()
    args = ' '.join(re.findall(r'^# args: *(.*)$', text, re.M)).split()
    shots = [line.split() for line in re.findall(r'^# golden: *(.*)$', text, re.M)]
    scores = re.findall(r'^# highscores: *(.*)$', text, re.M)
    return args, [frame for frame, _ in shots], scores[0].split() if scores else None


def replay(runner, build, work, script_file, args, shots, scores):
    """Runs one runner in a fresh copy of the game folder, from its output
    folder (where shots named without a folder go); returns that folder."""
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
    result = subprocess.run(command, capture_output=True, cwd=out)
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
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    build, build_web = (os.path.abspath(p) for p in sys.argv[1:3])
    sets = int(sys.argv[3]) if len(sys.argv) == 4 else int(os.environ.get('ZEP_REPLAY_SETS', '4'))
    maker = os.path.join(build, 'tests', 'zep-make-games')
    if not os.access(maker, os.X_OK):
        sys.exit(f'replays: {maker} is missing (make build makes it)')
    work = tempfile.mkdtemp(prefix='zep-replays-')
    case_frames = game_frames = shots = 0
    try:
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            for case_file in sorted(os.listdir(CASES)):
                if not case_file.endswith('.in'):
                    continue
                args, case_shots, scores = case_arguments(os.path.join(CASES, case_file))
                n = compare(case_file, build, build_web, os.path.join(CASES, case_file), args, case_shots, scores,
                            pool)
                print(f'replays: case {case_file}: {n} frames identical')
                case_frames += n
                shots += len(case_shots)
            game = os.path.join(work, 'maker')
            shutil.copytree(os.path.join(build, 'Images'), os.path.join(game, 'Images'))
            shutil.copy(os.path.join(build, 'main.ogg'), game)
            for seed in range(1, sets + 1):
                if os.path.exists(os.path.join(game, 'highscore.ini')):
                    os.remove(os.path.join(game, 'highscore.ini'))
                made = subprocess.run([maker, game, work, str(seed), '8'], check=True, capture_output=True, text=True)
                with open(os.path.join(work, f'games-{seed}.args')) as f:
                    args = f.read().split()
                n = compare(f'games-{seed}', build, build_web, os.path.join(work, f'games-{seed}.in'), args, [],
                            None, pool)
                print(f'replays: {made.stdout.strip()}; identical')
                game_frames += n
                shots += sum(1 for a in args if a == '--shot')
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f'replays: {case_frames + game_frames} frames compared byte for byte between the native runner and '
          f'node ({case_frames} in the runner\'s cases, {game_frames} in {sets * 8} long games), {shots} shots')


if __name__ == '__main__':
    main()
