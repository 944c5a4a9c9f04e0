#!/usr/bin/python3
"""Build-time generator of the site's service worker: writes sw.js into the
site folder from its template, with the build's version (a hash of all the
site's files) and each file's SHA-256 in the form of a fetch's `integrity`.

Usage: swgen.py <template> <site-folder> <file>...   (files relative to the folder)
"""
import base64
import hashlib
import json
import os
import re
import sys


def site_worker(template, folder, names):
    files = {}
    version = hashlib.sha256()
    for name in sorted(names):
        with open(os.path.join(folder, name), "rb") as f:
            digest = hashlib.sha256(f.read()).digest()
        files[name] = "sha256-" + base64.b64encode(digest).decode("ascii")
        version.update(name.encode() + b"\0" + digest)
    site = {"version": version.hexdigest()[:16], "files": files}
    line = "const Site = " + json.dumps(site, separators=(",", ":")) + ";"
    text, count = re.subn(r"^const Site = .*;$", lambda _: line, template, count=1, flags=re.M)
    if count != 1:
        raise ValueError("the template has no line 'const Site = ...;'")
    return text


def main():
    if len(sys.argv) < 4:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    template, folder, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(template, encoding="utf-8") as f:
        text = site_worker(f.read(), folder, names)
    with open(os.path.join(folder, "sw.js"), "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
