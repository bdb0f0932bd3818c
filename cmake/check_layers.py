#!/usr/bin/env python3
"""Fails when an include of the product's code reaches a layer the including code may not use.

usage: check_layers.py SOURCE_DIR LAYER_MAP

The map (written by cmake/layers.cmake) names each layer, its folder and the layers it is built
on, and lists its sources. A source belongs to the layer that builds it; a header to the layer
of its .cpp, else to the layer of its folder (resources/ to the base).
Platform-free code (torvik_core, and headers that reach no Windows header and no Win32 code)
lies beneath every layer: anyone may include it, and it includes nothing but itself. Code of a
layer may include what its own layer and the layers below it hold.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
WINDOWS_HEADERS = {
    'windows.h', 'commctrl.h', 'commdlg.h', 'shellapi.h', 'shlobj.h', 'objbase.h', 'winuser.h',
    'wingdi.h', 'winbase.h', 'winreg.h', 'mmsystem.h', 'bcrypt.h', 'winsock2.h', 'ws2tcpip.h',
    'prsht.h', 'richedit.h', 'windowsx.h', 'process.h', 'io.h',
}
CHECKED_FOLDERS = ('base', 'app', 'link', 'profile', 'process', 'setup', 'vision', 'platform', 'resources')
CORE = 'torvik_core'


def main():
    root, map_path = sys.argv[1], sys.argv[2]
    below = {}        # layer -> the layers it is built on
    # platform/ holds our stand-ins for the platform's libraries, which sit beside the base.
    folder_layer = {'resources': 'torvik_base', 'platform': 'torvik_base'}
    owner = {}        # repository path of a source -> its layer
    for line in open(map_path, encoding='utf-8'):
        parts = line.split(None, 2)
        if len(parts) < 2:
            continue
        if parts[0] == 'layer':
            fields = line.split()
            name, folder = fields[1], fields[2]
            below[name] = [b for b in (fields[3].split(',') if len(fields) > 3 else []) if b]
            if folder != '-':
                folder_layer.setdefault(folder, name)
        elif parts[0] == 'sources':
            for src in (parts[2].strip().split('|') if len(parts) > 2 else []):
                src = src.strip()
                if src:
                    owner[os.path.relpath(os.path.abspath(src), root).replace(os.sep, '/')] = parts[1]

    def reach(layer, seen=None):
        seen = set() if seen is None else seen
        if layer not in seen:
            seen.add(layer)
            for b in below.get(layer, []):
                reach(b, seen)
        return seen

    reaches = {layer: reach(layer) for layer in below}
    texts = {}

    def text(path):
        if path not in texts:
            try:
                with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                    texts[path] = f.read()
            except OSError:
                texts[path] = None
        return texts[path]

    def includes(path):
        body = text(path) or ''
        return [(kind, name) for kind, name in INCLUDE.findall(body)]

    def folder_of(path):
        return path.split('/', 1)[0]

    def layer_of(path):
        """The layer that builds a file (a header: its .cpp); None when no layer does."""
        if path in owner:
            return owner[path]
        if path.endswith('.h'):
            for ext in ('.cpp', '.c'):
                cpp = path[:-2] + ext
                if cpp in owner:
                    return owner[cpp]
        return None

    free_memo = {}

    def platform_free(path, stack=()):
        """A header with no .cpp of its own is platform-free when neither it nor what it
        includes from the repository includes a Windows header or Win32 code."""
        if path in free_memo:
            return free_memo[path]
        layer = layer_of(path)
        if layer is not None:
            result = layer == CORE
        elif path in stack:
            return True
        else:
            result = True
            for kind, name in includes(path):
                if kind == '<' and name.lower() in WINDOWS_HEADERS:
                    result = False
                elif kind == '"' and text(name) is not None and not platform_free(name, stack + (path,)):
                    result = False
        free_memo[path] = result
        return result

    def home_layer(path):
        """The layer whose folder holds the file (for platform-free code and headers)."""
        return folder_layer.get(folder_of(path))

    errors = []
    files = sorted(set(owner) | {
        os.path.relpath(os.path.join(d, f), root).replace(os.sep, '/')
        for folder in CHECKED_FOLDERS if os.path.isdir(os.path.join(root, folder))
        for d, _, fs in os.walk(os.path.join(root, folder)) for f in fs if f.endswith(('.h', '.cpp'))})
    for path in files:
        if folder_of(path) not in CHECKED_FOLDERS or text(path) is None:
            continue
        layer = layer_of(path)
        free = platform_free(path) if path.endswith('.h') else layer == CORE
        if layer is None and not path.endswith('.h'):
            continue   # a source no layer builds (the program's entry, a stand-in DLL)
        if layer is None or layer == CORE:
            layer = home_layer(path)
        if layer is None:
            continue
        allowed = reaches.get(layer, {layer}) | {CORE}
        for kind, name in includes(path):
            if kind == '<':
                if free and name.lower() in WINDOWS_HEADERS:
                    errors.append(f'{path}: platform-free code includes <{name}>')
                continue
            if folder_of(name) not in CHECKED_FOLDERS or text(name) is None:
                continue
            if platform_free(name):
                continue
            target_layer = layer_of(name) or home_layer(name)
            if free:
                errors.append(f'{path}: platform-free code includes Win32 code "{name}"')
            elif target_layer not in allowed:
                errors.append(f'{path} ({layer}): includes "{name}" of {target_layer}, '
                              f'which {layer} is not built on')
    if errors:
        sys.stderr.write('layer check failed:\n  ' + '\n  '.join(errors) + '\n')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
