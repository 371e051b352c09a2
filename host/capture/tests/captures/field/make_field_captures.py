#!/usr/bin/python3
"""Makes the captures of this folder from the clean captures beside it:
each passed through one of the ways a console's text travels (a terminal's
session log, a pager, highlighting, another encoding). Every way keeps the
lines where they were, so that each reads to the records of its clean
capture. Run from this folder; the files are committed."""

CLEAN = '../serial-console-crlf.txt'
DESCRIPTIONS = '../multiline-descriptions.txt'


def lines_of(path):
    with open(path, 'rb') as f:
        return f.read().split(b'\r\n' if path == CLEAN else b'\n')


def write(name, data):
    with open(name, 'wb') as f:
        f.write(data)


def paged(lines, erase, page=24):
    """The pager's prompt written, then erased, before every page's first line."""
    return [erase + line if i > 0 and i % page == 0 else line for i, line in enumerate(lines)]


serial = lines_of(CLEAN)
crlf = b'\r\n'.join
write('session-log-erase-line.txt', crlf(line + b'\x1b[K' for line in serial))
write('paged-backspaces.txt', crlf(paged(serial, b'--More--' + b'\b' * 8 + b' ' * 8 + b'\b' * 8)))
write('paged-returns.txt', crlf(paged(serial, b'--More--\r' + b' ' * 8 + b'\r')))
write('paged-highlighted.txt', crlf(paged(serial, b'\x1b[7m--More--\x1b[m\r\x1b[K')))
write('highlighted-banners.txt',
      crlf(b'\x1b[1m' + line + b'\x1b[0m' if line.startswith(b'*** Log#') else line for line in serial))
# An escape code after a banner, and one inside a value.
write('escape-in-value.txt', crlf(
    line + b'\x1b[0m' if line.startswith(b'*** Log#') else
    line.replace(b'Forwarding ASIC', b'Forwarding\x1b[m ASIC') for line in serial))
text = crlf(serial).decode('ascii')
write('utf16le-bom.txt', '\ufeff'.encode('utf-16-le') + text.encode('utf-16-le'))
write('utf16le.txt', text.encode('utf-16-le'))
write('utf16be-bom.txt', '\ufeff'.encode('utf-16-be') + text.encode('utf-16-be'))
write('utf16be.txt', text.encode('utf-16-be'))
# A prompt line with an apostrophe and an e acute of Windows-1252.
write('windows-1252.txt', crlf(
    line + ' ! caf\u00e9 \u2019ok\u2019'.encode('cp1252') if line == b'switch# terminal length 0' else line
    for line in serial))

# The pager's prompt erased inside multi-line descriptions: before the empty
# line of a description, the line after it, and a description's last line.
descriptions = lines_of(DESCRIPTIONS)
erased = b'--More--\r' + b' ' * 8 + b'\r'
inside = set()
for i, line in enumerate(descriptions):
    if line.startswith(b'Error Description') and i + 2 < len(descriptions):
        inside.update({i + 1, i + 2})
write('description-paged.txt', b'\n'.join(erased + line if i in inside else line
                                         for i, line in enumerate(descriptions)))
