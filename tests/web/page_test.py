# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
"""The page in headless Chromium, played as a player would: the package
unzipped into a sub-folder of a static server on 127.0.0.1, mouse and keys
sent through the DevTools protocol, the canvas read back and compared with
the native headless runner's pictures.

    /usr/bin/python3 tests/web/page_test.py BUILD BUILD_WEB [unittest options]

BUILD is the native build (its zep-headless draws the reference pictures),
BUILD_WEB the browser build (its zep-<version>-web.zip is served)."""

import glob
import os
import sys
import time
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webtest  # noqa: E402

BUILD = BUILD_WEB = None

# The menu's labels, in the game's pixels (four times the font's 16-pixel cells).
EASY = (10, 10)
START_GAME = (10, 500)
EXIT = (10, 560)
# The bomb's body (Images/tileBOMB.png): nothing else on the board has it.
BOMB_BLACK = (14, 14, 18)
# A board whose goal lies straight down-left (A) of the start on EASY, with no
# bomb on the way: the game is won by one press of A, whenever it comes. The
# runner finds it: START GAME, then A, wins with 11 cells (tests/web/README).
WINNING_SEED, WINNING_SCORE = 1045, 11
# Another such board, won with fewer cells.
LESSER_SEED, LESSER_SCORE = 1057, 4
WHITE = (255, 255, 255)
# The state of the page's sound output (SDL's AudioContext), null when there is none.
AUDIO = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : null"
# Notes the time and the steps of every animation frame from here on.
RECORD_FRAMES = """
var page = Module.zepPage, done = page.frameDone;
window.zepFrames = [];
page.frameDone = function (steps, ms, painted) { zepFrames.push([performance.now(), steps]); done(steps, ms, painted); };"""


def package():
    found = glob.glob(os.path.join(BUILD_WEB, 'zep-*-web.zip'))
    assert len(found) == 1, f'one package expected in {BUILD_WEB}, found {found}'
    return found[0]


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = webtest.Site(package())
        cls.native = webtest.NativeRunner(BUILD)
        cls.menu = cls.native.shot(0)
        cls.browsers = []

    @classmethod
    def tearDownClass(cls):
        cls.site.close()
        cls.native.close()

    def browser(self, flags=(), size=(1000, 800), clock=None):
        """A fresh browser (its own profile: no scores, no cache). clock fixes
        the page's wall clock, which seeds the game, at that many milliseconds."""
        b = webtest.Browser(flags, size)
        self.addCleanup(b.close)
        if clock is not None:
            b.cdp('Page.addScriptToEvaluateOnNewDocument', source=f'Date.now = function () {{ return {clock}; }};')
        return b

    def start(self, b, query=''):
        b.open(self.site.url + query)
        b.wait_for_game()
        return b

    def assertNoConsoleErrors(self, b):
        self.assertEqual(b.console_errors(), [], 'console errors')

    def saved_file(self, b):
        """The bytes of the game's score file as the browser keeps it (IndexedDB), or None."""
        saved = b.driver.execute_async_script("""
            var done = arguments[arguments.length - 1];
            var open = indexedDB.open('/saved');
            open.onsuccess = function () {
                var get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/saved/highscore.ini');
                get.onsuccess = function () {
                    done(get.result ? Array.from(get.result.contents) : null);
                    open.result.close();
                };
            };
            open.onerror = function () { done(null); };""")
        return None if saved is None else bytes(saved)

    def bombs(self, b):
        """Pixels of the bombs' colour: a handful elsewhere (a spark), hundreds when bombs show."""
        return webtest.count_colour(b.canvas(), BOMB_BLACK)

    def test_the_package_holds_the_page_and_licences_only(self):
        with zipfile.ZipFile(package()) as z:
            names = sorted(n.split('/', 1)[1] for n in z.namelist() if not n.endswith('/'))
        self.assertEqual(names, ['index.html', 'licences/SDL2.txt', 'licences/ZEP.txt', 'licences/emscripten.txt',
                                 'licences/libogg.txt', 'licences/libpng.txt', 'licences/libvorbis.txt',
                                 'licences/zlib.txt', 'zep.data', 'zep.js', 'zep.wasm'])

    def test_a_session_menu_play_keys_escape_and_exit(self):
        b = self.start(self.browser())
        self.assertEqual(b.stats()['renderer'], 'software')
        self.assertEqual(webtest.differing_pixels(b.canvas(), self.menu), 0,
                         'the first menu frame is the native runner\'s, pixel for pixel')
        text = b.js("return document.body.innerText")
        self.assertIn('Sound starts on the first click', text)
        self.assertIn('START GAME', text)
        self.assertTrue(b.js("return document.getElementById('loading').hidden"))
        b.wait_steps(30)
        self.assertIsNone(b.js(AUDIO), 'no sound before the player has clicked or pressed a key')

        b.click(*START_GAME)
        b.wait_steps(10)
        b.wait(f"({AUDIO}) === 'running'", 'the sound after the first click')
        still = b.canvas()
        self.assertGreater(webtest.differing_pixels(still, self.menu), 100000, 'the board replaced the menu')
        self.assertLess(webtest.count_colour(still, BOMB_BLACK), 20, 'the bombs are hidden')

        b.key('keyDown', 'h')
        b.wait_steps(5)
        self.assertGreater(self.bombs(b), 100, 'H held shows the bombs')
        b.key('keyUp', 'h')
        b.wait_steps(5)
        self.assertLess(self.bombs(b), 20, 'and they go when it is let go')

        b.tap('d')
        b.wait_steps(20)
        moved = b.canvas()
        b.wait_steps(20)
        self.assertGreater(webtest.differing_pixels(moved, still), 20000, 'D moved the board')
        self.assertGreater(webtest.differing_pixels(b.canvas(), moved), 20000, 'and it keeps moving')

        b.key('keyDown', 'Escape')
        b.wait_steps(5)
        b.key('keyUp', 'Escape')
        b.wait_steps(5)
        self.assertEqual(webtest.differing_pixels(b.canvas(), self.menu), 0, 'Escape returned to the menu')

        b.click(*EXIT)
        b.wait('Module.zepPage.over', 'the page\'s ended state')
        self.assertTrue(b.js("return document.getElementById('canvas').hidden"))
        self.assertIn('ZEP has ended', b.js("return document.getElementById('ended').innerText"))
        self.assertNoConsoleErrors(b)
        # The page offers to start again, and the game does.
        b.js("document.getElementById('again').click()")
        b.wait_for_game()
        self.assertEqual(webtest.differing_pixels(b.canvas(), self.menu), 0)
        self.assertNoConsoleErrors(b)

    def test_a_won_game_is_on_the_menu_after_a_reload(self):
        b = self.start(self.browser(clock=WINNING_SEED))
        before = b.stats()['steps']
        b.click(*START_GAME)
        after = b.stats()['steps']
        b.key('keyDown', 'h')
        b.wait_steps(30)
        # The board with its bombs, the tinted figure, the HUD and the sparks
        # is the native runner's picture of the same board as many steps after
        # START GAME (taken by one of the steps from before the click to just
        # after it), to the pixel.
        play, steps = b.canvas(with_steps=True)
        first = steps - after - 1
        runner = self.native.frames(first, steps - before, seed=WINNING_SEED,
                                    script='0 move 10 500\n0 press\n1 release\n1 down H\n')
        self.assertEqual(min(webtest.differing_pixels(play, frame) for frame in runner), 0,
                         'a play frame is the native runner\'s, pixel for pixel')
        b.key('keyUp', 'h')
        # An AZERTY keyboard: the key where QWERTY has Q types 'a' and steers as A.
        b.key('keyDown', 'a', code='KeyQ', virtual=ord('Q'))
        b.key('keyUp', 'a', code='KeyQ', virtual=ord('Q'))
        b.wait(lambda: webtest.count_colour(b.canvas(), WHITE, (0, 0, 800, 200)) > 150000, 'the result card')
        best = self.native.shot(0, scores=[WINNING_SCORE, 0, 0, 0])
        b.wait(lambda: webtest.differing_pixels(b.canvas(), best) == 0, 'the menu with the new best score')
        # Saved through the game's own per-user file, in the browser's storage.
        b.wait(lambda: self.saved_file(b) == f'{WINNING_SCORE}\r\n0\r\n0\r\n0\r\n'.encode(),
               'the score file in IndexedDB')
        b.reload()
        self.assertEqual(webtest.differing_pixels(b.canvas(), best), 0, 'the best score is on the menu after a reload')
        self.assertNoConsoleErrors(b)

    def win(self, b, seed):
        """Starts a game on EASY and wins it (the board of seed is won by one press of A)."""
        b.click(*START_GAME)
        b.wait_steps(5)
        b.tap('a')
        b.wait(lambda: webtest.count_colour(b.canvas(), WHITE, (0, 0, 800, 200)) > 150000, 'the result card')

    def test_two_tabs_never_lose_each_others_bests(self):
        b = self.browser()
        tabs = []
        for seed in (WINNING_SEED, LESSER_SEED):
            if tabs:
                b.driver.switch_to.new_window('tab')
            b.cdp('Page.addScriptToEvaluateOnNewDocument', source=f'Date.now = function () {{ return {seed}; }};')
            self.start(b)
            tabs.append(b.driver.current_window_handle)
        best = self.native.shot(0, scores=[WINNING_SCORE, 0, 0, 0])
        expected = f'{WINNING_SCORE}\r\n0\r\n0\r\n0\r\n'.encode()
        # Both tabs started with no best. The first wins 11.
        b.driver.switch_to.window(tabs[0])
        b.cdp('Page.bringToFront')
        self.win(b, WINNING_SEED)
        b.wait(lambda: webtest.differing_pixels(b.canvas(), best) == 0, 'the first tab\'s menu with 11')
        b.wait(lambda: self.saved_file(b) == expected, 'the first tab\'s save')
        # The second, which read the scores before that, wins 4: its save
        # builds on the file as the first tab left it.
        b.driver.switch_to.window(tabs[1])
        b.cdp('Page.bringToFront')
        self.win(b, LESSER_SEED)
        b.wait(lambda: webtest.differing_pixels(b.canvas(), best) == 0, 'the second tab\'s menu with 11, not 4')
        time.sleep(0.5)
        self.assertEqual(self.saved_file(b), expected)
        b.reload()
        self.assertEqual(webtest.differing_pixels(b.canvas(), best), 0, 'after a reload')
        self.assertNoConsoleErrors(b)

    def test_every_visit_deals_new_boards(self):
        boards = []
        b = self.browser()
        for _ in range(2):
            self.start(b)
            b.click(*START_GAME)
            b.key('keyDown', 'h')
            b.wait_steps(10)
            boards.append(b.canvas())
            b.key('keyUp', 'h')
        self.assertGreater(webtest.differing_pixels(boards[0], boards[1]), 10000, 'two visits, two boards')
        self.assertNoConsoleErrors(b)

    def test_a_tab_switch_releases_the_keys_and_pauses_without_a_burst(self):
        b = self.start(self.browser())
        b.click(*START_GAME)
        b.key('keyDown', 'h')
        b.wait_steps(5)
        self.assertGreater(self.bombs(b), 100)
        b.js(RECORD_FRAMES)
        game = b.driver.current_window_handle
        b.driver.switch_to.new_window('tab')
        time.sleep(0.5)
        b.driver.switch_to.window(game)
        b.cdp('Page.bringToFront')
        b.wait_steps(5)
        self.assertLess(self.bombs(b), 20, 'H still down reads released after the tab came back')
        frames = b.js('return zepFrames')
        gaps = [k for k in range(1, len(frames)) if frames[k][0] - frames[k - 1][0] > 400]
        self.assertEqual(len(gaps), 1, 'the hidden tab took no frames')
        self.assertEqual(frames[gaps[0]][1], 1, 'the first frame back takes one step, not the half second missed')
        b.key('keyUp', 'h')
        b.key('keyDown', 'h')
        b.wait_steps(5)
        self.assertGreater(self.bombs(b), 100, 'pressed anew, it counts again')
        self.assertNoConsoleErrors(b)

    def test_keys_the_game_does_not_use_are_left_to_the_page(self):
        b = self.start(self.browser())
        b.js("window.zepTestKeys = []; window.addEventListener('keydown', function (e) {"
             " zepTestKeys.push([e.key, e.defaultPrevented]); });")
        for key, modifiers in (('w', 0), ('Escape', 0), ('x', 0), ('Tab', 0), ('ArrowDown', 0), ('s', 2)):
            b.key('keyDown', key, modifiers=modifiers)
            b.key('keyUp', key, modifiers=modifiers)
        self.assertEqual(b.js('return zepTestKeys'),
                         [['w', True], ['Escape', True], ['x', False], ['Tab', False], ['ArrowDown', False],
                          ['s', False]], 'only the game\'s own keys, without Ctrl, are kept from the page')
        self.assertNoConsoleErrors(b)

    def test_the_game_is_scaled_down_to_fit_and_up_by_whole_pixels(self):
        b = self.browser()
        # (window in CSS pixels, device pixels per CSS pixel): the game's size in CSS pixels, sharp or smooth.
        for (width, height, ratio), shown, sharp in (
                ((640, 520, 1), None, False),           # smaller: scaled down, smoothly
                ((1000, 720, 1), (800, 600), True),     # room for 1:1
                ((1800, 1400, 1), (1600, 1200), True),  # room for twice: every pixel a 2 x 2 block
                ((1000, 720, 2), (800, 600), True),   # a HiDPI screen: 2 x 2 device pixels each
                ((1000, 720, 1.25), (640, 480), True)):  # 125 %: the whole multiple of device pixels that fits
            b.viewport(width, height, ratio)
            self.start(b)
            size = b.js("var r = document.getElementById('canvas').getBoundingClientRect();"
                        "return [r.width, r.height]")
            where = (width, height, ratio)
            if shown:
                self.assertEqual(tuple(size), shown, where)
            else:
                self.assertLess(size[0], width, where)
                self.assertAlmostEqual(size[0] / size[1], 800 / 600, places=2, msg=where)
            self.assertLessEqual(size[1] + b.js("return document.getElementById('info').offsetHeight"), height, where)
            self.assertEqual(b.js("return document.getElementById('frame').classList.contains('sharp')"), sharp, where)
            # The pointer lands on the game's own pixels whatever the scale.
            b.click(*START_GAME)
            b.wait_steps(5)
            self.assertGreater(webtest.differing_pixels(b.canvas(), self.menu), 100000, where)
        self.assertNoConsoleErrors(b)

    def test_without_webassembly_the_page_says_why(self):
        b = self.browser()
        b.cdp('Page.addScriptToEvaluateOnNewDocument', source='delete window.WebAssembly;')
        b.open(self.site.url)
        b.wait("!document.getElementById('failed').hidden", 'the message')
        self.assertIn('no WebAssembly', b.js("return document.getElementById('failed').innerText"))
        self.assertTrue(b.js("return document.getElementById('canvas').hidden"))

    def test_a_file_of_the_page_missing_or_cut_short_ends_on_a_message(self):
        # (file, what happens to it, what the message names). zep.data holds
        # the images first, then the music (whose loss only shortens the tune).
        for name, damage, named in (('zep.data', 'missing', 'zep.data'), ('zep.wasm', 'missing', 'zep.wasm'),
                                    ('zep.js', 'missing', 'zep.js'), ('zep.data', 'cut', 'ZEP could not start: Images/')):
            site = webtest.Site(package())
            try:
                path = os.path.join(site.folder, name)
                if damage == 'missing':
                    os.remove(path)
                else:
                    with open(path, 'r+b') as f:
                        f.truncate(2000)
                b = self.browser()
                b.open(site.url)
                b.wait("!document.getElementById('failed').hidden", f'the message for {name} {damage}')
                reason = b.js("return document.getElementById('reason').innerText")
                self.assertIn(named, reason, (name, damage))
                self.assertTrue(b.js("return document.getElementById('canvas').hidden"), (name, damage))
                b.close()
            finally:
                site.close()

    def test_webgl_asked_for_but_missing_falls_back_to_the_software_renderer(self):
        b = self.start(self.browser(['--disable-webgl']), '?renderer=webgl')
        self.assertEqual(b.stats()['renderer'], 'software')
        self.assertEqual(webtest.differing_pixels(b.canvas(), self.menu), 0)
        self.assertNoConsoleErrors(b)

    def test_webgl_on_swiftshader(self):
        b = self.browser(webtest.SWIFTSHADER_FLAGS)
        b.viewport(1000, 720)
        self.start(b, '?renderer=webgl')
        self.assertEqual(b.stats()['renderer'], 'opengles2')
        # WebGL's picture is gone once composited: it is read from the screen.
        self.assertLess(webtest.differing_pixels(b.screenshot_of_canvas(), self.menu), 800 * 600 // 100)
        b.click(*START_GAME)
        b.key('keyDown', 'h')
        b.wait_steps(10)
        self.assertGreater(webtest.count_colour(b.screenshot_of_canvas(), BOMB_BLACK), 100)
        self.assertNoConsoleErrors(b)


if __name__ == '__main__':
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    BUILD, BUILD_WEB = (os.path.abspath(p) for p in sys.argv[1:3])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)
