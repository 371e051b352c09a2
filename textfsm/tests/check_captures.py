"""The TextFSM template against console captures: each capture's rows, as
TextFSM gives them (one object per row, named by the template's values),
compared with the rows expected.

    python3 check_captures.py TEMPLATE CAPTURE EXPECTED_ROWS [--write]

--write writes EXPECTED_ROWS from the template's rows instead: review the
diff before committing it. Exit status 77 where the textfsm module is not
installed (Debian package python3-textfsm).
"""
import json
import sys
import warnings

SKIP = 77


def rows_of(template_path, capture_path):
    with warnings.catch_warnings():
        # The packaged module's terminal helper trips a syntax warning of
        # newer interpreters on import; it is not ours to mend.
        warnings.simplefilter('ignore', SyntaxWarning)
        import textfsm
    with open(template_path, encoding='utf-8') as template:
        fsm = textfsm.TextFSM(template)
    # Bytes as captured; newline='' keeps CR LF for the template to meet.
    with open(capture_path, encoding='utf-8', newline='') as capture:
        text = capture.read()
    return [dict(zip(fsm.header, row)) for row in fsm.ParseText(text)]


def main(argv):
    template, capture, expected_path = argv[1:4]
    try:
        rows = rows_of(template, capture)
    except ImportError as e:
        print(f'SKIP: no textfsm module for {sys.executable} ({e}); Debian package python3-textfsm')
        return SKIP
    if argv[4:] == ['--write']:
        with open(expected_path, 'w', encoding='utf-8') as out:
            json.dump(rows, out, indent=2, ensure_ascii=False)
            out.write('\n')
        return 0
    with open(expected_path, encoding='utf-8') as f:
        expected = json.load(f)
    if rows == expected:
        print(f'{capture}: {len(rows)} rows as expected')
        return 0
    print(f'{capture}: {len(rows)} rows, {len(expected)} expected')
    for i in range(max(len(rows), len(expected))):
        got = rows[i] if i < len(rows) else None
        want = expected[i] if i < len(expected) else None
        if got != want:
            print(f'row {i}:\n  expected: {json.dumps(want)}\n  got:      {json.dumps(got)}')
    return 1


if __name__ == '__main__':
    sys.exit(main(sys.argv))
