#!/usr/bin/env python3
"""Prints what a Windows program file says of itself, read back from its
resources with wrestool (icoutils): its version information and what its
manifest asks of Windows. One "name: value" a line:

  fixed file version: 1.4.4.0        (VS_FIXEDFILEINFO)
  fixed product version: 1.4.4.0
  file type: application
  string CompanyName: ...            (each of StringFileInfo's values)
  translation: 0409 04b0             (VarFileInfo)
  manifest dpiAware: ...             (the manifest's windowsSettings)
  manifest dpiAwareness: ...
  manifest dependency: Microsoft.Windows.Common-Controls 6.0.0.0

Usage: exe_resources.py PROGRAM.exe
"""
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

RT_VERSION, RT_MANIFEST = 16, 24


def resource(exe, kind):
    data = subprocess.run(['wrestool', '-x', '--raw', f'--type={kind}', exe],
                          check=True, capture_output=True).stdout
    if not data:
        sys.exit(f'{exe} has no resource of type {kind}')
    return data


def align(offset):
    return (offset + 3) & ~3


def blocks(data, start, end):
    """The version resource's nested blocks between start and end, each as
    (key, value bytes, value type, children's start, block's end)."""
    while start + 6 <= end:
        length, value_length, value_type = struct.unpack_from('<HHH', data, start)
        if length == 0:
            break
        key_end = start + 6
        while data[key_end:key_end + 2] != b'\0\0':
            key_end += 2
        key = data[start + 6:key_end].decode('utf-16-le')
        value_start = align(key_end + 2)
        # Text values count UTF-16 units, binary ones bytes.
        value_bytes = value_length * 2 if value_type == 1 else value_length
        yield key, data[value_start:value_start + value_bytes], value_type, \
            align(value_start + value_bytes), start + length
        start = align(start + length)


def text(value):
    return value.decode('utf-16-le').rstrip('\0')


def version_lines(data):
    key, fixed, _, children, end = next(blocks(data, 0, len(data)))
    if key != 'VS_VERSION_INFO':
        sys.exit(f'the version resource starts with {key!r}')
    signature, _, file_ms, file_ls, product_ms, product_ls, _, _, _, file_type, _, _, _ = \
        struct.unpack('<13I', fixed[:52])
    if signature != 0xFEEF04BD:
        sys.exit('no VS_FIXEDFILEINFO in the version resource')

    def dotted(ms, ls):
        return f'{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}'
    yield f'fixed file version: {dotted(file_ms, file_ls)}'
    yield f'fixed product version: {dotted(product_ms, product_ls)}'
    yield 'file type: ' + {1: 'application', 2: 'library'}.get(file_type, str(file_type))
    for key, _, _, inner, inner_end in blocks(data, children, end):
        if key == 'StringFileInfo':
            for _, _, _, table, table_end in blocks(data, inner, inner_end):
                for name, value, _, _, _ in blocks(data, table, table_end):
                    yield f'string {name}: {text(value)}'
        elif key == 'VarFileInfo':
            for name, value, _, _, _ in blocks(data, inner, inner_end):
                if name == 'Translation':
                    for language, codepage in struct.iter_unpack('<HH', value):
                        yield f'translation: {language:04x} {codepage:04x}'


def manifest_lines(data):
    root = ET.fromstring(data.decode('utf-8-sig'))
    for element in root.iter():
        name = element.tag.split('}')[-1]
        if name in ('dpiAware', 'dpiAwareness'):
            yield f'manifest {name}: {element.text.strip()}'
        elif name == 'assemblyIdentity' and element.get('name', '').startswith('Microsoft.Windows.'):
            yield f'manifest dependency: {element.get("name")} {element.get("version")}'


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    exe = sys.argv[1]
    for line in version_lines(resource(exe, RT_VERSION)):
        print(line)
    for line in manifest_lines(resource(exe, RT_MANIFEST)):
        print(line)


if __name__ == '__main__':
    main()
