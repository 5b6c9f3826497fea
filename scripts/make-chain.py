#!/usr/bin/env python3
"""Writes a behaviour-tree document of N chained trees for reading tests:

    make-chain.py N OUT [BASE]

Tree k (uid 1000 + k) is a sequence over a reference to tree k + 1; the last
tree holds an empty sequence. With BASE (a document such as test.osbt.xml),
its node type definitions and its trees are kept, and the chain is added
after them, so that the game can still play the document.
"""
import re
import sys


def chain(count):
    first = 1000
    for k in range(count):
        uid = first + k
        if k + 1 < count:
            body = ('<node nodetype="[sequence]" name="link %d"><node nodetype="[reference]">'
                    '<property name="reference" value="%d"/></node></node>' % (uid, uid + 1))
        else:
            body = '<node nodetype="[sequence]" name="end"/>'
        yield '    <behaviortree uid="%d" name="chain %d">%s</behaviortree>\n' % (uid, uid, body)


def main():
    if len(sys.argv) not in (3, 4) or not sys.argv[1].isdigit() or int(sys.argv[1]) < 1:
        sys.exit("usage: make-chain.py N OUT [BASE]")
    count, out = int(sys.argv[1]), sys.argv[2]
    head, tail = '<?xml version="1.0" encoding="UTF-8"?>\n<data name="chain">\n  <behaviortrees>\n', \
        '  </behaviortrees>\n</data>\n'
    if len(sys.argv) == 4:
        with open(sys.argv[3], encoding="utf-8") as base:
            text = base.read()
        end = re.search(r'</behaviortrees>', text)
        if not end:
            sys.exit("make-chain.py: %s has no <behaviortrees> section" % sys.argv[3])
        head, tail = text[:end.start()], text[end.start():]
    with open(out, "w", encoding="utf-8") as document:
        document.write(head)
        document.writelines(chain(count))
        document.write(tail)


if __name__ == "__main__":
    main()
