#!/usr/bin/env python3
"""Fails when the product's code leaves its layer.

usage: check_layers.py SOURCE_DIR LAYER_MAP

The map (written by cmake/layers.cmake) names each library, its folder, whether it is Win32 or
platform-free code and the libraries it is built on, and lists its sources. Each folder is one
layer: at most one Win32 library and at most one platform-free library, both named for it.

A source belongs to the library that builds it and must lie in that library's folder; no source
is built by two libraries. A header belongs to the library of its .cpp; a header without one to
its folder's platform-free library when neither it nor anything it includes reaches a Windows
header or Win32 code, else to its folder's Win32 library. resources/ and platform/ (our stand-ins
for the platform's libraries) sit beside the base. Every include is resolved to the file it
names, as the compiler finds it: beside the including file, then from the repository root, with
"." and ".." taken out (an absolute name too). Code may include what its own library and the
libraries it is built on hold; platform-free code includes no Windows header and no Win32 code.
Code outside the product's folders (tests, benchmarks, the simulator) is not checked, nor are
includes of it.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"\n]+)[>"]', re.M)
WINDOWS_HEADERS = {
    'windows.h', 'commctrl.h', 'commdlg.h', 'shellapi.h', 'shlobj.h', 'objbase.h', 'winuser.h',
    'wingdi.h', 'winbase.h', 'winreg.h', 'mmsystem.h', 'bcrypt.h', 'winsock2.h', 'ws2tcpip.h',
    'prsht.h', 'richedit.h', 'windowsx.h', 'process.h', 'io.h',
}
BESIDE_BASE = ('resources', 'platform')
WIN32, FREE = 'win32', 'free'


def read_map(root, map_path):
    """The libraries (name -> folder, kind, below) and, for each source, the libraries that
    build it, in the order the map lists them."""
    libraries, builders = {}, {}
    for line in open(map_path, encoding='utf-8'):
        fields = line.split(None, 2)
        if len(fields) < 2:
            continue
        if fields[0] == 'layer':
            f = line.split()
            below = [b for b in (f[4].split(',') if len(f) > 4 else []) if b]
            libraries[f[1]] = (f[2], f[3], below)
        elif fields[0] == 'sources':
            for src in (fields[2].strip().split('|') if len(fields) > 2 else []):
                src = src.strip()
                if src:
                    path = os.path.relpath(os.path.abspath(src), root).replace(os.sep, '/')
                    builders.setdefault(path, [])
                    if fields[1] not in builders[path]:
                        builders[path].append(fields[1])
    return libraries, builders


def folder_of(path):
    return path.split('/', 1)[0]


def check(root, map_path):
    root = os.path.abspath(root)
    libraries, builders = read_map(root, map_path)
    errors = []

    folder_libs = {}   # folder -> {kind: library}
    for name in sorted(libraries):
        folder, kind, _ = libraries[name]
        if folder == '-':
            errors.append(f'{name}: names no folder; every library is the code of one folder')
            continue
        held = folder_libs.setdefault(folder, {})
        if kind in held:
            errors.append(f'{folder}/ holds two {kind} layers, {held[kind]} and {name}; '
                          f'a folder is one layer')
        else:
            held[kind] = name
    base = next((libraries[n][0] for n in libraries if not libraries[n][2]), None)
    for folder in BESIDE_BASE:
        if base is not None and folder not in folder_libs:
            folder_libs[folder] = folder_libs[base]
    checked = set(folder_libs)

    def reach(name, seen):
        if name not in seen:
            seen.add(name)
            for lower in libraries.get(name, ('', '', []))[2]:
                reach(lower, seen)
        return seen

    reaches = {name: reach(name, set()) for name in libraries}

    owner = {}
    for path, libs in sorted(builders.items()):
        if len(libs) > 1:
            errors.append(f'{path}: built by {len(libs)} libraries, {" and ".join(libs)}')
        owner[path] = libs[0]
        for lib in libs:
            folder = libraries[lib][0] if lib in libraries else '-'
            if folder_of(path) in checked and folder_of(path) != folder:
                errors.append(f'{path}: lies in {folder_of(path)}/ but is built by {lib}, '
                              f'the layer of {folder}/')

    texts = {}

    def text(path):
        if path not in texts:
            try:
                with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                    texts[path] = f.read()
            except OSError:
                texts[path] = None
        return texts[path]

    def resolve(path, name):
        """The repository files an include may name: beside the includer, then from the root."""
        name = name.strip().replace('\\', '/')
        found = []
        for base in (os.path.join(root, os.path.dirname(path)), root):
            # An absolute name, or one that leaves the tree and comes back, names a file too.
            candidate = os.path.relpath(os.path.normpath(os.path.join(base, name)), root)
            candidate = candidate.replace(os.sep, '/')
            if candidate == '..' or candidate.startswith('../'):
                continue
            if os.path.isfile(os.path.join(root, candidate)) and candidate not in found:
                found.append(candidate)
        return found

    def includes(path):
        """(kind, name, repository files it names) of each include of a file."""
        return [(k, n, resolve(path, n)) for k, n in INCLUDE.findall(text(path) or '')]

    free_memo = {}

    def unowned_free(path, stack=()):
        """A header no library builds is platform-free when neither it nor what it includes
        from the product reaches a Windows header or Win32 code."""
        if path in free_memo:
            return free_memo[path]
        if path in stack:
            return True
        result = True
        for kind, name, found in includes(path):
            if not found and os.path.basename(name).lower() in WINDOWS_HEADERS:
                result = False
            for target in found:
                if folder_of(target) in checked and kind_of(target, stack + (path,)) != FREE:
                    result = False
        free_memo[path] = result
        return result

    def library_of(path, stack=()):
        """The library a file of the product belongs to, or None."""
        if path in owner:
            return owner[path]
        libs = folder_libs.get(folder_of(path), {})
        if path.endswith('.h'):
            for ext in ('.cpp', '.c'):
                if path[:-2] + ext in owner:
                    return owner[path[:-2] + ext]
            if FREE in libs and unowned_free(path, stack):
                return libs[FREE]
        return libs.get(WIN32) or libs.get(FREE)

    def kind_of(path, stack=()):
        lib = library_of(path, stack)
        return libraries[lib][1] if lib in libraries else WIN32

    files = sorted({
        os.path.relpath(os.path.join(d, f), root).replace(os.sep, '/')
        for folder in checked if os.path.isdir(os.path.join(root, folder))
        for d, _, fs in os.walk(os.path.join(root, folder))
        for f in fs if f.endswith(('.h', '.cpp', '.c'))})
    for path in files:
        lib = library_of(path)
        if lib not in libraries:
            continue
        free = libraries[lib][1] == FREE
        what = f'{lib}, platform-free' if free else lib
        for kind, name, found in includes(path):
            written = f'{kind}{name}{">" if kind == "<" else chr(34)}'
            if not found:
                if free and os.path.basename(name).lower() in WINDOWS_HEADERS:
                    errors.append(f'{path} ({what}): includes {written}, a Windows header')
                continue
            for target in found:
                if folder_of(target) not in checked:
                    continue
                target_lib = library_of(target)
                if target_lib not in libraries:
                    continue
                if free and libraries[target_lib][1] != FREE:
                    errors.append(f'{path} ({what}): includes {written}, {target} of '
                                  f'{target_lib}, which is Win32 code')
                elif target_lib not in reaches[lib]:
                    errors.append(f'{path} ({what}): includes {written}, {target} of '
                                  f'{target_lib}, which {lib} is not built on')
    return errors


def main():
    errors = check(sys.argv[1], sys.argv[2])
    if errors:
        sys.stderr.write('layer check failed:\n  ' + '\n  '.join(errors) + '\n')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
