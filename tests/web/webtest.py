# SPDX-FileCopyrightText: 2026 The ZEP developers
# SPDX-License-Identifier: MIT
"""What the browser tests share: the page served from 127.0.0.1, headless
Chromium driven through the DevTools protocol (selenium and Debian's
chromedriver), the canvas read back as pixels, and the native runner's own
pictures to compare them with."""

import base64
import functools
import http.server
import os
import shutil
import struct
import subprocess
import tempfile
import threading
import time
import zipfile
import zlib

CHROMIUM = '/usr/lib/chromium/chromium'
CHROMEDRIVER = '/usr/bin/chromedriver'
# Headless, no sandbox (containers, root), no shared memory file system, no
# GPU (SDL's software renderer draws; the canvas is composited in software),
# and none of the browser's own traffic: updates, sync, safe browsing,
# metrics, the first-run pages.
CHROMIUM_FLAGS = [
    '--headless=new', '--no-sandbox', '--disable-dev-shm-usage', '--disable-gpu',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-default-apps', '--disable-extensions', '--no-first-run', '--no-default-browser-check',
    '--disable-client-side-phishing-detection', '--metrics-recording-only', '--safebrowsing-disable-auto-update',
    '--password-store=basic', '--use-mock-keychain',
]
# WebGL drawn by SwiftShader, on the processor.
SWIFTSHADER_FLAGS = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader']

WIDTH, HEIGHT = 800, 600


# --- Pictures ---------------------------------------------------------------

def decode_png(data):
    """(width, height, rows of RGB bytes) of an 8-bit RGB or RGBA PNG, not interlaced."""
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, idat, header = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b'IHDR':
            header = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        elif kind == b'IEND':
            break
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, f'unexpected PNG kind {header}'
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        if channels == 4:
            line = line.copy()
            del line[3::4]
        rows.append(bytes(line))
    return width, height, rows


def rgb_of_png(data):
    """The RGB bytes of a PNG, row after row."""
    width, height, rows = decode_png(data)
    return (width, height), b''.join(rows)


def differing_pixels(a, b):
    """How many pixels two RGB pictures of one size differ in."""
    return sum(1 for k in range(0, len(a), 3) if a[k:k + 3] != b[k:k + 3])


def count_colour(rgb, colour, region=None):
    """Pixels of exactly colour (r, g, b) in rgb (800 x 600), within region (x0, y0, x1, y1)."""
    x0, y0, x1, y1 = region or (0, 0, WIDTH, HEIGHT)
    want = bytes(colour)
    count = 0
    for y in range(y0, y1):
        row = rgb[(y * WIDTH + x0) * 3:(y * WIDTH + x1) * 3]
        count += sum(1 for k in range(0, len(row), 3) if row[k:k + 3] == want)
    return count


# --- The native runner ---------------------------------------------------------

class NativeRunner:
    """build/zep-headless in a scratch copy of the native build's game folder."""

    def __init__(self, build):
        self.headless = os.path.join(build, 'zep-headless')
        self.dir = tempfile.mkdtemp(prefix='zep-web-native-')
        shutil.copytree(os.path.join(build, 'Images'), os.path.join(self.dir, 'Images'))
        shutil.copy(os.path.join(build, 'main.ogg'), self.dir)

    def shot(self, frame=0, seed=1, script='', scores=None):
        """The RGB picture the runner presents last in frame, and its final state file."""
        score_file = os.path.join(self.dir, 'highscore.ini')
        if os.path.exists(score_file):
            os.remove(score_file)
        if scores is not None:
            with open(score_file, 'wb') as out:
                out.write(''.join(f'{v}\r\n' for v in scores).encode())
        script_file = os.path.join(self.dir, 'input.txt')
        with open(script_file, 'w') as out:
            out.write(script)
        png = os.path.join(self.dir, 'shot.png')
        subprocess.run([self.headless, '--dir', self.dir, '--seed', str(seed), '--input', script_file,
                        '--frames', str(frame + 1), '--shot', f'{frame}:{png}'], check=True)
        with open(png, 'rb') as f:
            return rgb_of_png(f.read())[1]

    def frames(self, first, last, seed=1, script=''):
        """The RGB pictures the runner presents last in frames first..last."""
        script_file = os.path.join(self.dir, 'input.txt')
        with open(script_file, 'w') as out:
            out.write(script)
        command = [self.headless, '--dir', self.dir, '--seed', str(seed), '--input', script_file,
                   '--frames', str(last + 1)]
        for frame in range(first, last + 1):
            command += ['--shot', f'{frame}:{os.path.join(self.dir, f"frame{frame}.png")}']
        subprocess.run(command, check=True)
        pictures = []
        for frame in range(first, last + 1):
            with open(os.path.join(self.dir, f'frame{frame}.png'), 'rb') as f:
                pictures.append(rgb_of_png(f.read())[1])
        return pictures

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


# --- The page ----------------------------------------------------------------------

class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.data': 'application/octet-stream'}

    def log_message(self, *args):
        pass


class Site:
    """The package unzipped into a sub-folder of a static web server on 127.0.0.1."""

    def __init__(self, package_zip, sub='games'):
        self.root = tempfile.mkdtemp(prefix='zep-web-site-')
        with zipfile.ZipFile(package_zip) as z:
            z.extractall(os.path.join(self.root, sub))
            top = z.namelist()[0].split('/')[0]
        self.folder = os.path.join(self.root, sub, top)
        handler = functools.partial(QuietHandler, directory=self.root)
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f'http://127.0.0.1:{self.server.server_port}/{sub}/{top}/index.html'

    def close(self):
        self.server.shutdown()
        self.server.server_close()
        shutil.rmtree(self.root, ignore_errors=True)


class Browser:
    """Headless Chromium with a profile of its own, driven by selenium."""

    def __init__(self, extra_flags=(), size=(1000, 800)):
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        self.profile = tempfile.mkdtemp(prefix='zep-web-profile-')
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in CHROMIUM_FLAGS + list(extra_flags) + [f'--user-data-dir={self.profile}',
                                                          f'--window-size={size[0]},{size[1]}']:
            options.add_argument(flag)
        options.set_capability('goog:loggingPrefs', {'browser': 'ALL'})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self.driver.set_script_timeout(30)
        self.log = []

    def cdp(self, command, **params):
        return self.driver.execute_cdp_cmd(command, params)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def open(self, url):
        self.driver.get(url)

    def wait(self, condition, what, timeout=20.0):
        """Polls condition() (a page expression when a string) until true."""
        end = time.time() + timeout
        while True:
            value = self.js('return ' + condition) if isinstance(condition, str) else condition()
            if value:
                return value
            if time.time() > end:
                raise AssertionError(f'timed out waiting for {what}')
            time.sleep(0.05)

    def reload(self):
        """Loads the page again and waits for its first picture (not the old page's)."""
        self.js('window.zepOldPage = true')
        self.driver.refresh()
        self.wait('!window.zepOldPage && window.Module && Module.zepPage && Module.zepPage.stats.painted > 0',
                  'the reloaded page\'s first picture')

    def stats(self):
        return self.js('return Module.zepPage.stats')

    def wait_for_game(self):
        self.wait('window.Module && Module.zepPage && Module.zepPage.stats.painted > 0', 'the first picture')

    def wait_steps(self, steps):
        """Waits until the game has taken `steps` more steps."""
        start = self.stats()['steps']
        self.wait(lambda: self.stats()['steps'] >= start + steps, f'{steps} steps')

    def canvas(self, with_steps=False):
        """The canvas's 800 x 600 pixels, RGB, as the page shows them (copied
        through a 2D canvas, so a WebGL canvas reads back as well); with_steps:
        also the steps the game had taken when it showed them."""
        data = self.js("""
            var canvas = document.getElementById('canvas');
            var copy = document.createElement('canvas');
            copy.width = canvas.width; copy.height = canvas.height;
            var context = copy.getContext('2d');
            context.drawImage(canvas, 0, 0);
            var rgba = context.getImageData(0, 0, copy.width, copy.height).data;
            var text = '';
            for (var k = 0; k < rgba.length; k += 32768)
                text += String.fromCharCode.apply(null, rgba.subarray(k, k + 32768));
            return [copy.width, copy.height, btoa(text), Module.zepPage.stats.steps];""")
        assert data[:2] == [WIDTH, HEIGHT], f'canvas of {data[:2]}'
        rgb = bytearray(base64.b64decode(data[2]))
        del rgb[3::4]
        return (bytes(rgb), data[3]) if with_steps else bytes(rgb)

    def viewport(self, width, height, ratio=1):
        """Makes the page's window width x height CSS pixels, ratio device pixels each."""
        self.cdp('Emulation.setDeviceMetricsOverride', width=width, height=height, deviceScaleFactor=ratio,
                 mobile=False)

    def screenshot_of_canvas(self):
        """The canvas as the page shows it, RGB (the page must show it at 800 x 600)."""
        x, y, w, h = self.js("var r = document.getElementById('canvas').getBoundingClientRect();"
                             "return [r.left, r.top, r.width, r.height]")
        assert (w, h) == (WIDTH, HEIGHT), f'the canvas is shown at {w} x {h}'
        shot = self.cdp('Page.captureScreenshot', format='png',
                        clip=dict(x=x, y=y, width=w, height=h, scale=1))
        size, rgb = rgb_of_png(base64.b64decode(shot['data']))
        assert size == (WIDTH, HEIGHT), f'a screenshot of {size}'
        return rgb

    def page_point(self, x, y):
        """The page point over the game's pixel (x, y), however the canvas is scaled."""
        r = self.js("var r = document.getElementById('canvas').getBoundingClientRect();"
                    "return [r.left, r.top, r.width, r.height]")
        return r[0] + (x + 0.5) * r[2] / WIDTH, r[1] + (y + 0.5) * r[3] / HEIGHT

    def click(self, x, y):
        px, py = self.page_point(x, y)
        self.cdp('Input.dispatchMouseEvent', type='mouseMoved', x=px, y=py)
        for kind in ('mousePressed', 'mouseReleased'):
            self.cdp('Input.dispatchMouseEvent', type=kind, x=px, y=py, button='left', clickCount=1)

    def key(self, kind, key, code=None, modifiers=0, virtual=None):
        """A key event as the keyboard sends it: kind 'keyDown' or 'keyUp'; key is
        the character the layout produces ('a'), code the physical key ('KeyQ'),
        virtual the legacy key code (that of the US layout by default)."""
        code = code or ('Key' + key.upper() if len(key) == 1 else key)
        if virtual is None:
            virtual = {'Escape': 27, 'Tab': 9, 'ArrowDown': 40, 'F5': 116}.get(key, ord(key.upper()[0]))
        params = dict(type=kind, key=key, code=code, windowsVirtualKeyCode=virtual, modifiers=modifiers)
        if kind == 'keyDown' and len(key) == 1 and not modifiers:
            params['text'] = key
        self.cdp('Input.dispatchKeyEvent', **params)

    def tap(self, key, code=None):
        self.key('keyDown', key, code)
        self.key('keyUp', key, code)

    def console_errors(self):
        """Console errors and failed loads since the last call, and the game's
        own complaints (its stderr lines, "zep: ...", and the page's, "ZEP: ...")."""
        self.log += self.driver.get_log('browser')
        errors = [e['message'] for e in self.log
                  if e['level'] == 'SEVERE' or '"zep: ' in e['message'] or '"ZEP: ' in e['message']]
        self.log = []
        return errors

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.profile, ignore_errors=True)
