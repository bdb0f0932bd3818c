#!/usr/bin/env python3
"""The layer check on small trees of its own: every way round it fails the build with a message
naming the file and the layers, and the legal includes pass.

usage: layer_check_test.py CHECK_LAYERS_PY
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = None

# The tree: a free (platform-free) and a Win32 library for most folders, as the product has.
FILES = {
    'base/types.h': '#include <cstdint>\n',
    'base/record.h': '#include "base/types.h"\n',
    'base/record.cpp': '#include "base/record.h"\n#include <cstring>\n',
    'base/app_state.h': '#include <windows.h>\n#include "base/types.h"\n',
    'base/app_state.cpp': '#include "base/app_state.h"\n',
    'base/win_types.h': '#include <windows.h>\n',
    'resources/ids.h': '#define IDS_TITLE 1\n',
    'platform/ijl.h': '#include <cstddef>\n',
    'link/codec.h': '#include "base/record.h"\n',
    'link/codec.cpp': '#include "link/codec.h"\n#include "resources/ids.h"\n',
    'link/clock.h': '#include "base/app_state.h"\n',
    'link/clock.cpp': '#include "link/clock.h"\n',
    'link/stepper.cpp': ('#include "link/clock.h"\n#include "codec.h"\n#include <windows.h>\n'
                         '#include <vector>\n#include "../base/app_state.h"\n'
                         '#include <base/types.h>\n#include "platform/ijl.h"\n'
                         '#include "tests/fake_port.h"\n'),
    'process/process_model.h': '#include "base/types.h"\n',
    'process/process_model.cpp': '#include "process/process_model.h"\n',
    'process/wizard.h': '#include "process/process_model.h"\n#include "link/clock.h"\n',
    'process/wizard.cpp': '#include "process/wizard.h"\n#include "link/codec.h"\n',
    'app/main_window.h': '#include "process/wizard.h"\n',
    'app/main_window.cpp': '#include "app/main_window.h"\n',
    'app/users.cpp': '#include "base/app_state.h"\n',
    'app/main.cpp': '#include "app/main_window.h"\n#include "../process/wizard.h"\n',
    'tests/fake_port.h': '#include "app/main_window.h"\n',
}

# name, folder, kind, below, sources
LAYERS = [
    ('torvik_base_core', 'base', 'free', [], ['base/record.cpp']),
    ('torvik_link_core', 'link', 'free', ['torvik_base_core'], ['link/codec.cpp']),
    ('torvik_process_core', 'process', 'free', ['torvik_link_core'], ['process/process_model.cpp']),
    ('torvik_base', 'base', 'win32', ['torvik_base_core'], ['base/app_state.cpp']),
    ('torvik_link', 'link', 'win32', ['torvik_base', 'torvik_link_core'],
     ['link/clock.cpp', 'link/stepper.cpp']),
    ('torvik_process', 'process', 'win32', ['torvik_link', 'torvik_process_core'],
     ['process/wizard.cpp']),
    ('torvik_app', 'app', 'win32', ['torvik_process'], ['app/main_window.cpp', 'app/users.cpp']),
]


def run(files, layers):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), 'w') as f:
                f.write(text.replace('{root}', root).replace('{tree}', os.path.basename(root)))
        map_path = os.path.join(root, 'layers.map')
        with open(map_path, 'w') as f:
            for name, folder, kind, below, sources in layers:
                f.write(f'layer {name} {folder} {kind} {",".join(below)}\n')
                f.write(f'sources {name} {"|".join(os.path.join(root, s) for s in sources)}\n')
        done = subprocess.run([sys.executable, CHECKER, root, map_path],
                              capture_output=True, text=True, timeout=60)
        return done.returncode, done.stderr


def adding(path, line):
    files = dict(FILES)
    files[path] = files[path] + line + '\n'
    return files


def relisted(change):
    """The layers with the sources of some libraries changed: change(name, sources)."""
    return [(n, f, k, b, change(n, list(s))) for n, f, k, b, s in LAYERS]


def refoldered(folders):
    return [(n, folders.get(n, f), k, b, s) for n, f, k, b, s in LAYERS]


class LayerCheck(unittest.TestCase):
    def test_the_legal_tree_passes(self):
        code, err = run(FILES, LAYERS)
        self.assertEqual((code, err), (0, ''))

    def test_every_way_round_fails_naming_the_file_and_the_layers(self):
        stepper_elsewhere = relisted(lambda n, s: [x for x in s if x != 'link/stepper.cpp']
                                     + (['link/stepper.cpp'] if n == 'torvik_process' else []))
        stepper_twice = relisted(lambda n, s: s + (['link/stepper.cpp'] if n == 'torvik_app' else []))
        # The base's sources in app/, as when app/ held two layers.
        mixed_app = relisted(lambda n, s: s + (['app/users.cpp'] if n == 'torvik_base' else [])
                             if n != 'torvik_app' else [x for x in s if x != 'app/users.cpp'])
        cases = [
            ('parent-relative', adding('link/stepper.cpp', '#include "../app/main_window.h"'), LAYERS,
             ['link/stepper.cpp (torvik_link): includes "../app/main_window.h", '
              'app/main_window.h of torvik_app, which torvik_link is not built on']),
            ('angle brackets', adding('link/stepper.cpp', '#include <app/main_window.h>'), LAYERS,
             ['link/stepper.cpp (torvik_link): includes <app/main_window.h>, '
              'app/main_window.h of torvik_app']),
            ('dot folder', adding('link/stepper.cpp', '#include "./app/main_window.h"'), LAYERS,
             ['link/stepper.cpp (torvik_link): includes "./app/main_window.h", '
              'app/main_window.h of torvik_app']),
            ('down and up again', adding('link/stepper.cpp', '#include "link/../app/main_window.h"'),
             LAYERS, ['link/stepper.cpp (torvik_link): includes "link/../app/main_window.h", '
                      'app/main_window.h of torvik_app']),
            ('backslashes', adding('link/stepper.cpp', '#include "..\\app\\main_window.h"'), LAYERS,
             ['link/stepper.cpp (torvik_link): includes "..\\app\\main_window.h", '
              'app/main_window.h of torvik_app']),
            ('out of the tree and back in',
             adding('link/stepper.cpp', '#include "../../{tree}/app/main_window.h"'), LAYERS,
             ['/app/main_window.h", app/main_window.h of torvik_app, which torvik_link is not built on']),
            ('an absolute path', adding('link/stepper.cpp', '#include "{root}/app/main_window.h"'), LAYERS,
             ['/app/main_window.h", app/main_window.h of torvik_app, which torvik_link is not built on']),
            ('a header that leads up', adding('link/clock.h', '#include "process/wizard.h"'), LAYERS,
             ['link/clock.h (torvik_link): includes "process/wizard.h", process/wizard.h of '
              'torvik_process, which torvik_link is not built on']),
            ('platform-free code of a higher folder',
             adding('link/stepper.cpp', '#include "process/process_model.h"'), LAYERS,
             ['link/stepper.cpp (torvik_link): includes "process/process_model.h", '
              'process/process_model.h of torvik_process_core, which torvik_link is not built on']),
            ('free code of a lower folder reaching up',
             adding('link/codec.h', '#include "process/process_model.h"'), LAYERS,
             ['link/codec.h (torvik_link_core, platform-free): includes "process/process_model.h", '
              'process/process_model.h of torvik_process_core, which torvik_link_core is not built on']),
            ('free code including Win32 code of its own folder',
             adding('link/codec.cpp', '#include "clock.h"'), LAYERS,
             ['link/codec.cpp (torvik_link_core, platform-free): includes "clock.h", link/clock.h '
              'of torvik_link, which is Win32 code']),
            ('free code including a Windows header', adding('link/codec.cpp', '#include <Windows.h>'),
             LAYERS, ['link/codec.cpp (torvik_link_core, platform-free): includes <Windows.h>, '
                      'a Windows header']),
            ('free code including a header that reaches windows.h',
             adding('link/codec.h', '#include "base/win_types.h"'), LAYERS,
             ['link/codec.h (torvik_link_core, platform-free): includes "base/win_types.h", '
              'base/win_types.h of torvik_base, which is Win32 code']),
            ('a same-folder include in a mixed folder', adding('app/users.cpp', '#include "main_window.h"'),
             mixed_app,
             ['app/users.cpp: lies in app/ but is built by torvik_base, the layer of base/',
              'app/users.cpp (torvik_base): includes "main_window.h", app/main_window.h of '
              'torvik_app, which torvik_base is not built on']),
            ('two layers in one folder', FILES, refoldered({'torvik_base': 'app'}),
             ['app/ holds two win32 layers, torvik_app and torvik_base; a folder is one layer']),
            ('a source in two libraries', adding('link/stepper.cpp', '#include "app/main_window.h"'),
             stepper_twice,
             ['link/stepper.cpp: built by 2 libraries, torvik_link and torvik_app',
              'link/stepper.cpp: lies in link/ but is built by torvik_app',
              'link/stepper.cpp (torvik_link): includes "app/main_window.h"']),
            ('a link source moved into another library', FILES, stepper_elsewhere,
             ['link/stepper.cpp: lies in link/ but is built by torvik_process, the layer of process/']),
        ]
        for name, files, layers, messages in cases:
            with self.subTest(name):
                code, err = run(files, layers)
                self.assertEqual(code, 1, err)
                for message in messages:
                    self.assertIn(message, err)


if __name__ == '__main__':
    CHECKER = sys.argv.pop(1)
    unittest.main()
